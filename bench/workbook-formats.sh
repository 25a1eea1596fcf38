#!/usr/bin/env bash
# The receivable export of 20,000 students × 20 fee kinds (fee-batch receivables: queries, text
# file, workbook) as .xls and as .xlsx from the same database: seconds, peak memory and the
# workbook's size of each, and the .xlsx against the .xls.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
root=${KP_ROOT:?run through scripts/bench}
students=${KP_BENCH_RECEIVABLE_STUDENTS:-20000}
kinds=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200 classes of 100 students, every student with one fee item of every kind in 113/03.
db="$work/server.db"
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

mkdir -p "$work/EXEFILE" "$work/out"
printf 'DRIVER=SQLite3;Database=%s\r\n' "$db" >"$work/EXEFILE/connect.TXT"

# seconds and peak resident kilobytes of a command
measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
  cat "$work/stderr" >&2; return 1; }; cat "$work/time"; }

export_as() {
  measure "$build/EXEFILE/fee-batch" receivables --app-dir "$work/EXEFILE" --user BENCH \
    --branch A --month 113/03 --out "$work/out" --format "$1"
}

export_as xls >/dev/null  # warms the database file and the program's libraries; not counted
printf '%-44s %9s %12s %12s\n' "" seconds "peak memory" workbook
declare -A seconds memory
for format in xls xlsx; do
  read -r s kb < <(export_as "$format")
  seconds[$format]=$s memory[$format]=$kb
  printf '%-44s %9.2f %9.0f MB %9.1f MB\n' "fee-batch receivables --format $format" "$s" \
    "$((kb / 1024))" "$(awk -v b="$(stat -c %s "$work/out/KP64480.$format")" 'BEGIN { print b / 1048576 }')"
done
awk -v a="${seconds[xlsx]}" -v b="${seconds[xls]}" -v c="${memory[xlsx]}" -v d="${memory[xls]}" \
  'BEGIN { printf "%-44s %9.2f %9.2f\n", "ratio (xlsx / xls)", a / b, c / d }'
