#!/usr/bin/env bash
# The report engine: 1,000 notices of each printed form rendered to PDF (seconds, pages per
# second, peak memory), next to headless Chromium printing the same pages from one HTML page,
# the way web school systems make their PDFs. Run by scripts/bench.
set -euo pipefail
build=${KP_BUILD_DIR:?run through scripts/bench}
count=${KP_BENCH_NOTICES:-1000}
render=$build/bench/kp_report_render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

chromium_bin=$(command -v chromium || command -v chromium-browser || true)
chrome_flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --no-pdf-header-footer)
[ "$(id -u)" -eq 0 ] && chrome_flags+=(--no-sandbox)

# The HTML pages are written once, outside the timing.
"$render" --report-dir "$build/Report" --out "$work/html" --count "$count" --html >/dev/null 2>&1

printf '%-12s %7s %6s %8s %8s %9s | %8s %8s %9s %7s\n' form notices pages seconds pages/s \
  'peak MiB' chromium pages/s 'peak MiB' ratio
for rpt in "$build"/Report/KP63370_*.Rpt; do
  form=$(basename "$rpt" .Rpt)
  out=$work/$form
  /usr/bin/time -f '%e %M' -o "$out.time" \
    "$render" --report-dir "$build/Report" --out "$out" --count "$count" --form "$form" \
    >"$out.log" 2>"$out.err"
  read -r _ notices pages seconds _ _ < <(tail -1 "$out.log")
  read -r _ peak_kib <"$out.time"
  c_seconds=- c_rate=- c_peak=- ratio=-
  if [ -n "$chromium_bin" ]; then
    profile=$(mktemp -d)
    start=$(date +%s.%N)
    /usr/bin/time -f '%e %M' -o "$out.ctime" "$chromium_bin" "${chrome_flags[@]}" \
      --user-data-dir="$profile" --print-to-pdf="$out.chromium.pdf" \
      "file://$work/html/$form.html" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    rm -rf "$profile"
    if [ -s "$out.chromium.pdf" ]; then
      c_seconds=$(echo "$end - $start" | bc -l)
      read -r _ c_peak_kib <"$out.ctime"
      c_rate=$(printf '%.1f' "$(echo "$pages / $c_seconds" | bc -l)")
      c_peak=$((c_peak_kib / 1024))
      ratio=$(printf '%.1fx' "$(echo "$c_seconds / $seconds" | bc -l)")
      c_seconds=$(printf '%.2f' "$c_seconds")
    fi
  fi
  printf '%-12s %7s %6s %8s %8.1f %9s | %8s %8s %9s %7s\n' "$form" "$notices" "$pages" \
    "$seconds" "$(echo "$pages / $seconds" | bc -l)" "$((peak_kib / 1024))" \
    "$c_seconds" "$c_rate" "$c_peak" "$ratio"
done
echo "(ratio: Chromium's seconds over ours; Chromium's peak is its largest process)"
