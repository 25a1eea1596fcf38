#!/usr/bin/env bash
# One PDF per student: 5,000 students split into a file each and notices.csv, for an envelope
# (one student a record) and for the A4 sheet (three a record): files per second and the
# peak memory of the process. KP_BENCH_STUDENTS sets the number. Run by scripts/bench.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
students=${KP_BENCH_STUDENTS:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-11s %7s %8s %8s %5s\n' form files seconds files/s MiB
for form in KP63370_1 KP63370_2; do
  out=$work/$form
  /usr/bin/time -f '%e %M' -o "$work/$form.time" "$build/bench/kp_record_files" \
    --report-dir "$build/Report" --out "$out" --count "$students" --form "$form" \
    >"$work/$form.log"
  read -r _ files seconds rate <"$work/$form.log"
  read -r _ peak_kib <"$work/$form.time"
  printf '%-11s %7s %8s %8s %5s\n' "$form" "$files" "$seconds" "$rate" "$((peak_kib / 1024))"
  rm -rf "$out"
done
echo "(seconds: splitting the run into files, the sample work table written beforehand;"
echo " MiB: peak memory of the process, the work table's writing included)"
