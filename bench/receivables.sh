#!/usr/bin/env bash
# The receivable export (fee-batch receivables: queries, text file, workbook) of 20 fee kinds
# at three campus sizes, so that growth shows, each as a ratio to its anchors in the same run:
# the sqlite3 shell running the export's three SQL statements on the same file, and xlwt
# (python3-xlwt) and LibreOffice headless turning the export's own text file into an .xls
# workbook. Beside the shell, the SQLite ODBC driver alone fetching the same statements' rows
# (bench_driver_fetch): what any reader through that driver spends before it does anything.
# Seconds are the best of three runs; peak memory is the largest resident size.
# KP_BENCH_RECEIVABLE_STUDENTS sets the sizes (default "5000 20000 60000"); the last line tells
# how time and memory grow a student from the first size to the last.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
root=${KP_ROOT:?run through scripts/bench}
sizes=${KP_BENCH_RECEIVABLE_STUDENTS:-5000 20000 60000}
kinds=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The server database: classes of 100 students, every student with one fee item of every kind
# in 113/03 (2024-03), part of them paid.
make_database() {
  local students=$1 db=$2
  rm -f "$db"
  {
    cat "$root/shared/data/schema/server_schema.sql"
    cat <<SQL
BEGIN;
INSERT INTO ZTM00 (SYS_ID, SYS_NAME) VALUES ('KP', '幼稚園管理系統');
INSERT INTO PMC01 (USER_ID, USER_NAME) VALUES ('BENCH', '測試員');
INSERT INTO PMT03 (USER_ID, GROUP_ID) VALUES ('BENCH', 'G1');
INSERT INTO PMT01 (GROUP_ID, PROG_ID) VALUES ('G1', 'KP64480');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $students)
INSERT INTO KPM01 (BRANCH, STUD_NO, NAME_CHI) SELECT 'A', printf('%06d', i), '學生' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ($students - 1) / 100)
INSERT INTO KPM02 (BRANCH, CLASS_KEY, CLASS_NAME_CHI) SELECT 'A', printf('C%03d', i), '第' || i || '班' FROM n;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < $kinds)
INSERT INTO KPC05 (BRANCH, FEE_KIND, FEE_KIND_DESC) SELECT 'A', printf('K%02d', i), '費用' || i FROM k;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $students),
               k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < $kinds)
INSERT INTO KPT08 (BRANCH, CLASS_NO, STUD_NO, FEE_YM, FEE_KIND, FEE_WAY, ADJ_AMT)
SELECT 'A', printf('C%03d', (i - 1) / 100), printf('%06d', i), '202403', printf('K%02d', j), '2',
       100 + (i * j) % 4900 FROM n, k;
INSERT INTO KPM05 (BRANCH, FEE_YM, CLASS_NO, STUD_NO, COLL_AMT, PAY_AMT)
SELECT BRANCH, FEE_YM, CLASS_NO, STUD_NO, SUM(ADJ_AMT),
       CASE WHEN CAST(STUD_NO AS INTEGER) % 3 = 0 THEN 0 ELSE SUM(ADJ_AMT) END
FROM KPT08 GROUP BY BRANCH, FEE_YM, CLASS_NO, STUD_NO;
COMMIT;
SQL
  } | sqlite3 "$db"
}

# "seconds peak-KiB" of a command: the fastest of three runs, the largest peak.
measure() {
  local best="" peak=0 s kb
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
      cat "$work/stderr" >&2; return 1; }
    read -r s kb <"$work/time"
    best=$(awk -v a="$best" -v b="$s" 'BEGIN { print (a == "" || b < a) ? b : a }')
    peak=$((kb > peak ? kb : peak))
  done
  echo "$best $peak"
}

line() {  # label seconds kib [anchor-seconds anchor-kib]
  if [ $# -eq 5 ]; then
    awk -v l="$1" -v s="$2" -v k="$3" -v as="$4" -v ak="$5" \
      'BEGIN { printf "  %-40s %8.2f %8.0f   %6.2f× %6.2f×\n", l, s, k / 1024, s / as, k / ak }'
  else
    awk -v l="$1" -v s="$2" -v k="$3" 'BEGIN { printf "  %-40s %8.2f %8.0f\n", l, s, k / 1024 }'
  fi
}

if command -v soffice >/dev/null; then
  profile="-env:UserInstallation=file://$work/profile"
  # Tab-separated, code page 950 (LibreOffice's encoding 63), columns 1 to 4 as text.
  import='Text - txt - csv (StarCalc):9,34,63,1,1/2/2/2/3/2/4/2'
  printf 'x\r\n' >"$work/warm.txt"  # the first start makes the profile; not counted
  soffice "$profile" --headless --infilter="$import" --convert-to 'xls:MS Excel 97' \
    --outdir "$work" "$work/warm.txt" >/dev/null 2>&1
fi

printf '%-42s %8s %8s   %7s %7s\n' "" seconds "peak MB" "time" "memory"
for students in $sizes; do
  db="$work/server-$students.db"
  make_database "$students" "$db"
  mkdir -p "$work/EXEFILE" "$work/out" "$work/text"
  printf 'DRIVER=SQLite3;Database=%s\r\n' "$db" >"$work/EXEFILE/connect.TXT"
  "$build/bench/bench_receivables_text" "DRIVER=SQLite3;Database=$db" A 113/03 \
    "$work/text/KP64480.txt" "$work/export.sql" >/dev/null

  read -r ours_s ours_kb < <(measure "$build/EXEFILE/fee-batch" receivables \
    --app-dir "$work/EXEFILE" --user BENCH --branch A --month 113/03 --out "$work/out")
  size=$(stat -c %s "$work/out/KP64480.xls")
  read -r shell_s shell_kb < <(measure sh -c 'sqlite3 "$1" <"$2"' sh "$db" "$work/export.sql")
  echo "$students students × $kinds fee kinds (workbook $(awk -v b="$size" 'BEGIN { printf "%.1f", b / 1048576 }') MB)"
  line "fee-batch receivables" "$ours_s" "$ours_kb"
  [ -z "${first_students:-}" ] && { first_students=$students first_s=$ours_s first_kb=$ours_kb; }
  last_students=$students last_s=$ours_s last_kb=$ours_kb
  line "sqlite3 shell, the three statements" "$shell_s" "$shell_kb"
  line "  fee-batch / sqlite3 shell" "$ours_s" "$ours_kb" "$shell_s" "$shell_kb"
  read -r driver_s driver_kb < <(measure "$build/bench/bench_driver_fetch" "$db" "$work/export.sql")
  line "the ODBC driver alone, the same rows" "$driver_s" "$driver_kb"
  line "  the driver alone / sqlite3 shell" "$driver_s" "$driver_kb" "$shell_s" "$shell_kb"

  read -r xlwt_s xlwt_kb < <(measure /usr/bin/python3 "$root/bench/lib/xlwt_convert.py" \
    "$work/text/KP64480.txt" "$work/text/xlwt.xls")
  line "xlwt, the text file to .xls" "$xlwt_s" "$xlwt_kb"
  line "  fee-batch / xlwt" "$ours_s" "$ours_kb" "$xlwt_s" "$xlwt_kb"

  if [ -n "${profile:-}" ]; then
    read -r lo_s lo_kb < <(measure soffice "$profile" --headless --infilter="$import" \
      --convert-to 'xls:MS Excel 97' --outdir "$work/text" "$work/text/KP64480.txt")
    [ -s "$work/text/KP64480.xls" ] || { echo "LibreOffice made no workbook" >&2; exit 1; }
    line "LibreOffice headless, the text file to .xls" "$lo_s" "$lo_kb"
    line "  fee-batch / LibreOffice" "$ours_s" "$ours_kb" "$lo_s" "$lo_kb"
  else
    echo "  LibreOffice is not installed: no comparison (scripts/setup installs it)"
  fi
done
echo "ratios: time and peak memory of fee-batch over the anchor's, in this run"
if [ "$last_students" != "$first_students" ]; then
  awk -v a="$first_students" -v b="$last_students" -v as="$first_s" -v bs="$last_s" \
      -v ak="$first_kb" -v bk="$last_kb" \
    'BEGIN { printf "growth from %d to %d students: %.1f µs and %.2f KB of peak a student\n",
                    a, b, (bs - as) * 1e6 / (b - a), (bk - ak) / (b - a) }'
fi
