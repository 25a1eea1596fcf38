#!/usr/bin/env bash
# The notice form's student query and grid fill for a campus of 20,000 students (demo-db),
# merged and separate: seconds and peak memory of the program, next to the sqlite3 shell
# running the bare SQL text of the same query on the same file, as a ratio.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
students=${KP_BENCH_STUDENTS:-20000}
# shellcheck source=lib/demo-tree.sh
. "$(dirname "$0")/lib/demo-tree.sh"
kp_bench_demo_tree "$students"
program="$build/bench/kp_student_query"

printf "campus A, %s students, this month's fee items\n" "$students"
printf "%-10s %8s %12s %12s %14s %8s\n" "mode" "rows" "form (s)" "peak (MiB)" "sqlite3 (s)" "ratio"
for mode in merged separate; do
  /usr/bin/time -f '%M' -o "$work/peak" "$program" "$work/EXEFILE" "$mode" >"$work/run" 2>/dev/null
  read -r rows seconds <"$work/run"
  peak_kib=$(cat "$work/peak")
  "$program" --sql "$work/EXEFILE" "$mode" >"$work/query.sql" 2>/dev/null
  start=$(date +%s%N)
  sqlite3 "$work/server.db" <"$work/query.sql" >/dev/null
  end=$(date +%s%N)
  awk -v mode="$mode" -v rows="$rows" -v s="$seconds" -v kib="$peak_kib" -v ns=$((end - start)) \
    'BEGIN { shell = ns / 1e9; printf "%-10s %8d %12.3f %12.1f %14.3f %8.1f\n",
             mode, rows, s, kib / 1024, shell, s / shell }'
done
echo "form: query through the ODBC gateway, merged listing and grid fill, from the click to the"
echo "filled grid; peak: the whole program (start-up, form, grid); sqlite3: the same SQL text"
