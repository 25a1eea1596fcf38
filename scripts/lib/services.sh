# Services the tests need, started before CTest and stopped on exit.
# Each scripts/lib/service-*.sh defines a start and a stop function and registers them in
# kp_service_starts / kp_service_stops; a start function exports what the tests read to find
# its service (an address, a connection string).

kp_service_starts=()
kp_service_stops=()
for kp_service_file in "$(dirname "${BASH_SOURCE[0]}")"/service-*.sh; do
  [ -e "$kp_service_file" ] || continue
  # shellcheck disable=SC1090
  . "$kp_service_file"
done

kp_start_services() {
  local fn
  for fn in "${kp_service_starts[@]}"; do "$fn" "$@"; done
}

kp_stop_services() {
  local fn
  for fn in "${kp_service_stops[@]}"; do "$fn" || true; done
}
