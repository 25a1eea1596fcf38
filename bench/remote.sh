#!/usr/bin/env bash
# The remote mode on loopback: a bare TCP round trip between two threads as the floor under it;
# 1,000 lookups through fee-data-service against the same lookups over the direct ODBC
# connection, as a ratio (medians of five rounds taken in turn); then 20 clients at once, 500
# signed queries each, and 100 clients at once: queries per second, median, 99th-percentile and
# longest latency, and errors (must be 0).
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/demo-db/demo-db" --students "${KP_BENCH_STUDENTS:-2000}" "$work/demo.db" >/dev/null
connect="DRIVER=SQLite3;Database=$work/demo.db"

mkdir -p "$work/EXEFILE" "$work/Report"
printf 'bench signing key\r\nbench access key\r\n' >"$work/Report/Enc.rpt"
cat >"$work/service.conf" <<CONF
listen = 127.0.0.1:0
connect = $connect
enc = Report/Enc.rpt
workers = 32
CONF
"$build/service/fee-data-service" --config "$work/service.conf" 2>"$work/service.log" >/dev/null &
service_pid=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's|.*listening on \(http://[0-9.:]*\).*|\1/|p' "$work/service.log")
  [ -n "$url" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/service.log" >&2; exit 1; }

ping=$("$build/bench/bench_remote" ping)
read -r direct remote < <("$build/bench/bench_remote" compare "$connect" "$url" "$work/EXEFILE/")
awk -v p="$ping" -v d="$direct" -v r="$remote" 'BEGIN {
  printf "%-36s %10.1f µs\n", "bare loopback round trip (anchor)", p
  printf "%-36s %10.1f µs\n", "direct lookup (median of 5 x 1,000)", d
  printf "%-36s %10.1f µs\n", "remote lookup on loopback (same)", r
  printf "%-36s %10.1f\n", "ratio remote / direct", r / d }'

failed=0
for clients in 20 100; do
  read -r qps p50 p99 max errors < <("$build/bench/bench_remote" load "$url" "$work/EXEFILE/" "$clients" 500)
  printf "%-36s %10s\n" "$clients clients x 500 queries: q/s" "$qps"
  printf "%-36s %10s ms\n" "latency p50" "$p50"
  printf "%-36s %10s ms\n" "latency p99" "$p99"
  printf "%-36s %10s ms\n" "latency max" "$max"
  printf "%-36s %10s\n" "errors" "$errors"
  [ "$errors" -eq 0 ] || failed=1
done
[ "$failed" -eq 0 ]
