#!/usr/bin/env bash
# The four notice builders for every student of this month on a generated campus of 5,000
# (demo-db), merged and separate: seconds per run and per student and peak memory, next to
# the sqlite3 shell running the same SQL statements (captured from the gateway) on the same
# file, as a ratio. Run by scripts/bench.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
students=${KP_BENCH_STUDENTS:-5000}
runs=${KP_BENCH_RUNS:-3}  # the best of so many runs of each side
# shellcheck source=lib/demo-tree.sh
. "$(dirname "$0")/lib/demo-tree.sh"
kp_bench_demo_tree "$students"
program="$build/bench/kp_notice_builders"

printf "campus A of %s students, this month's fee items, every student ticked\n" "$students"
printf "%-11s %-9s %8s %8s %9s %11s %10s %9s %12s %7s\n" builder mode ticked records \
  seconds "ms/student" "peak MiB" queries "sqlite3 (s)" ratio
for form in three-part envelope-1 envelope-2 a4 special; do
  for mode in merged separate; do
    best=""
    shell_best=0
    for _ in $(seq "$runs"); do
      /usr/bin/time -f '%M' -o "$work/peak" "$program" "$work/EXEFILE" "$form" "$mode" \
        "$work/run.sql" >"$work/run" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
      read -r ticked records seconds queries <"$work/run"
      peak_kib=$(cat "$work/peak")
      best=$(awk -v a="$seconds" -v b="${best:-$seconds}" 'BEGIN { print (a < b ? a : b) }')
      start=$(date +%s%N)
      sqlite3 "$work/server.db" <"$work/run.sql" >/dev/null
      end=$(date +%s%N)
      shell_best=$((shell_best == 0 || end - start < shell_best ? end - start : shell_best))
    done
    awk -v form="$form" -v mode="$mode" -v ticked="$ticked" -v records="$records" \
      -v s="$best" -v kib="$peak_kib" -v queries="$queries" -v ns="$shell_best" \
      'BEGIN { shell = ns / 1e9;
               printf "%-11s %-9s %8d %8d %9.2f %11.3f %10.1f %9d %12.2f %7.2f\n",
                      form, mode, ticked, records, s, s * 1000 / ticked, kib / 1024, queries,
                      shell, s / shell }'
  done
done
echo "seconds: the builder alone, from its start to the committed work table (every query"
echo "through the ODBC gateway, every record through the work database); peak: the whole"
echo "program (start-up, student query, builder); sqlite3: the builder's SQL statements alone,"
echo "one after another, on the same file; seconds of both the best of $runs runs"
