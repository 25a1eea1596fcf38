#!/usr/bin/env bash
# The report engine: every printed form rendered to PDF and opened in the preview from 1,000
# and from 20,000 notices (seconds, pages per second, peak memory, time until the preview
# shows its first page), next to headless Chromium printing the same pages from one HTML
# page, the way web school systems make their PDFs. Chromium runs at the sizes listed in
# KP_BENCH_CHROMIUM_AT (default 1000; it needs about a minute per 1,000 pages). Each figure
# is one process printing from a work database written beforehand, so its peak memory is
# the engine's own. Run by scripts/bench.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
counts=${KP_BENCH_NOTICES:-1000 20000}
chromium_at=" ${KP_BENCH_CHROMIUM_AT:-1000} "
render=$build/bench/kp_report_render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

chromium_bin=$(command -v chromium || command -v chromium-browser || true)
chrome_flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --no-pdf-header-footer)
[ "$(id -u)" -eq 0 ] && chrome_flags+=(--no-sandbox)

printf '%-11s %7s %6s | %7s %8s %5s | %7s %5s | %8s %5s %7s\n' form notices pages \
  'pdf s' pages/s MiB 'first s' MiB chromium MiB ratio
for count in $counts; do
  data=$work/$count
  with_chromium=
  [ -n "$chromium_bin" ] && [[ "$chromium_at" == *" $count "* ]] && with_chromium=1
  # The work database (and for Chromium the HTML pages) is written once, outside the timing.
  if [ -n "$with_chromium" ]; then
    "$render" --report-dir "$build/Report" --out "$data" --count "$count" --html >/dev/null 2>&1
  else
    "$render" --report-dir "$build/Report" --out "$data" --count "$count" --form none \
      >/dev/null 2>&1
  fi
  for rpt in "$build"/Report/KP63370_*.Rpt; do
    form=$(basename "$rpt" .Rpt)
    out=$data/$form
    /usr/bin/time -f '%e %M' -o "$out.time" "$render" --report-dir "$build/Report" \
      --out "$data" --count "$count" --form "$form" --reuse >"$out.log" 2>"$out.err"
    read -r _ notices pages seconds _ _ < <(tail -1 "$out.log")
    read -r _ peak_kib <"$out.time"
    /usr/bin/time -f '%e %M' -o "$out.ptime" "$render" --report-dir "$build/Report" \
      --out "$data" --count "$count" --form "$form" --reuse --preview >"$out.plog" 2>"$out.perr"
    read -r _ _ _ first _ < <(tail -1 "$out.plog")
    read -r _ preview_kib <"$out.ptime"
    c_seconds=- c_peak=- ratio=-
    if [ -n "$with_chromium" ]; then
      profile=$(mktemp -d)
      start=$(date +%s.%N)
      /usr/bin/time -f '%e %M' -o "$out.ctime" "$chromium_bin" "${chrome_flags[@]}" \
        --user-data-dir="$profile" --print-to-pdf="$out.chromium.pdf" \
        "file://$data/$form.html" >/dev/null 2>&1 || true
      end=$(date +%s.%N)
      rm -rf "$profile"
      if [ -s "$out.chromium.pdf" ]; then
        c_seconds=$(echo "$end - $start" | bc -l)
        read -r _ c_peak_kib <"$out.ctime"
        c_peak=$((c_peak_kib / 1024))
        ratio=$(printf '%.1fx' "$(echo "$c_seconds / $seconds" | bc -l)")
        c_seconds=$(printf '%.2f' "$c_seconds")
      fi
    fi
    printf '%-11s %7s %6s | %7s %8.1f %5s | %7s %5s | %8s %5s %7s\n' "$form" "$notices" \
      "$pages" "$seconds" "$(echo "$pages / $seconds" | bc -l)" "$((peak_kib / 1024))" \
      "$first" "$((preview_kib / 1024))" "$c_seconds" "$c_peak" "$ratio"
  done
  rm -rf "$data"
done
echo "(pdf: the whole PDF written; first: the preview made and its first page shown, then a"
echo " jump to the last page; MiB: peak memory of the process; ratio: Chromium's seconds over"
echo " ours; Chromium's peak is its largest process)"
