#!/usr/bin/env bash
# The data gateway over ODBC on the demo database against the sqlite3 shell running the same
# statements on the same file: 10,000 Get_Field_Value lookups and 1,000 Open_Query of 100 rows.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/demo-db/demo-db" --students "${KP_BENCH_STUDENTS:-2000}" "$work/demo.db" >/dev/null
read -r odbc_lookup odbc_query < <("$build/bench/bench_gateway" "DRIVER=SQLite3;Database=$work/demo.db")

shell_us() {  # microseconds per statement of the sqlite3 shell
  "$build/bench/bench_gateway" --sql "$1" >"$work/$1.sql"
  local start end
  start=$(date +%s%N)
  sqlite3 "$work/demo.db" <"$work/$1.sql" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$2" 'BEGIN { printf "%.1f", ns / 1000 / n }'
}
shell_lookup=$(shell_us lookups 10000)
shell_query=$(shell_us queries 1000)

row() {
  awk -v what="$1" -v odbc="$2" -v shell="$3" \
    'BEGIN { printf "%-34s %10.1f µs %12.1f µs %8.1f\n", what, odbc, shell, odbc / shell }'
}
printf "%-34s %13s %15s %8s\n" "per call" "ODBC gateway" "sqlite3 shell" "ratio"
row "Get_Field_Value (10,000 lookups)" "$odbc_lookup" "$shell_lookup"
row "Open_Query, 100 rows (1,000)" "$odbc_query" "$shell_query"
