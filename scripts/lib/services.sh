# Services the tests need, started before CTest and stopped on exit.
# Each start function exports what the tests read to find its service.

kp_services_started=()

kp_start_services() {
  :
}

kp_stop_services() {
  local fn
  for fn in "${kp_services_started[@]}"; do "$fn" || true; done
}
