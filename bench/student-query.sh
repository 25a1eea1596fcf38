#!/usr/bin/env bash
# The notice form's student query and grid fill for a campus of 20,000 students (demo-db),
# merged and separate: seconds and peak memory of the program, next to the bare query (the
# same query through the gateway into its rows, no grid) and the sqlite3 shell running the
# SQL text of the same query on the same file, each as a ratio.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
students=${KP_BENCH_STUDENTS:-20000}
# shellcheck source=lib/demo-tree.sh
. "$(dirname "$0")/lib/demo-tree.sh"
kp_bench_demo_tree "$students"
program="$build/bench/kp_student_query"

# Runs the program three times; "rows seconds peak_kib" of the run with the median time.
median_run() {
  for _ in 1 2 3; do
    /usr/bin/time -f '%M' -o "$work/peak" "$program" "$@" >"$work/run" 2>/dev/null
    echo "$(cat "$work/run") $(cat "$work/peak")"
  done | sort -k2,2n | sed -n 2p
}

printf "campus A, %s students, this month's fee items\n" "$students"
printf "%-10s %7s %9s %10s %9s %10s %8s %12s %8s\n" "mode" "rows" "form (s)" "peak (MiB)" \
  "bare (s)" "peak (MiB)" "÷ bare" "sqlite3 (s)" "÷ shell"
for mode in merged separate; do
  read -r rows seconds peak_kib < <(median_run "$work/EXEFILE" "$mode")
  read -r _ bare_seconds bare_kib < <(median_run --bare "$work/EXEFILE" "$mode")
  "$program" --sql "$work/EXEFILE" "$mode" >"$work/query.sql" 2>/dev/null
  start=$(date +%s%N)
  sqlite3 "$work/server.db" <"$work/query.sql" >/dev/null
  end=$(date +%s%N)
  awk -v mode="$mode" -v rows="$rows" -v s="$seconds" -v kib="$peak_kib" -v b="$bare_seconds" \
    -v bkib="$bare_kib" -v ns=$((end - start)) \
    'BEGIN { shell = ns / 1e9; printf "%-10s %7d %9.3f %10.1f %9.3f %10.1f %8.2f %12.3f %8.1f\n",
             mode, rows, s, kib / 1024, b, bkib / 1024, s / b, shell, s / shell }'
done
echo "form: query through the ODBC gateway, merged listing and grid fill, from the click to the"
echo "filled grid; bare: the same query into its rows without the grid; peak: the whole program"
echo "(start-up, form, grid); seconds and peaks of the median of three runs; sqlite3: the same"
echo "SQL text"
