#!/usr/bin/env bash
# Batch printing benchmark: the same waybills on the same 230 x 127 mm
# template (20 labels, one Code 128 barcode, Chinese text) printed to PDF by
# tovenmark-cli and by gLabels 3 (glabels-3-batch merging a CSV file), side
# by side in one run. Whole-process wall and CPU time and peak memory come
# from /usr/bin/time -v; the marginal cost is the time of the largest run
# less that of the smallest, per extra waybill. Beside them, the same pages
# drawn straight through QPainter onto a QPdfWriter (print_bench_straight:
# no template, formulas or print job), the least a page costs; the program's
# marginal cost per page is set against its marginal cost.
#
#   nice bench/print_bench.sh [BUILD_DIR]   (default: build; COUNTS="1000 5000 20000")
#
# gLabels keeps every merged page in memory (about 2.7 GB for 1 000 of these
# pages, growing with the batch), so it runs only up to GLABELS_MAX waybills
# (default 1000) and its address space is capped at GLABELS_LIMIT_MB (default
# 12000) to keep the machine usable; a run that hits the cap is reported.
# The machine is shared: the load average is printed beside the figures, and
# CPU time is the figure to compare when the load is high.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-${BUILD_DIR:-build}}")"
counts="${COUNTS:-1000 5000 20000}"
cli="$build/app/tovenmark-cli"
gen="$build/bench/print_bench_data"
straight="$build/bench/print_bench_straight"
glabels_doc="$PWD/bench/glabels/waybill.glabels"
for tool in "$cli" "$gen" "$straight"; do
  [[ -x "$tool" ]] || { echo "missing $tool: build the targets tovenmark-cli, print_bench_data and print_bench_straight" >&2; exit 1; }
done
command -v glabels-3-batch >/dev/null || { echo "glabels-3-batch is not installed (Debian package glabels)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

# "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:04.20" -> seconds
seconds() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s }' "$1"; }
cpu() { awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$1"; }
peak_mb() { awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$1"; }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }
per_ms() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.3f", t * 1000 / n }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Each program is started once before the runs measured, so that none of them
# pays for reading the program's files from disk (a freshly built binary is not
# in the page cache yet).
"$cli" --version >/dev/null 2>&1 || true
glabels-3-batch --help >/dev/null 2>&1 || true
echo "load average before: $(load)"
echo "| waybills | tovenmark wall s | CPU s | ms/waybill wall | ms/waybill CPU | peak MB | pages | straight QPainter wall s | CPU s | pages | gLabels wall s | CPU s | peak MB | pages | gLabels ÷ tovenmark (wall, CPU) | load |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
first_n="" first_wall="" first_cpu="" last_n="" last_wall="" last_cpu=""
first_swall="" first_scpu="" last_swall="" last_scpu=""
for n in $counts; do
  dir="$work/app$n"
  "$gen" "$dir" "$n" >/dev/null 2>"$work/gen$n.err" || { cat "$work/gen$n.err" >&2; exit 1; }
  # The new database goes to disk now, not while the first run is measured.
  sync
  /usr/bin/time -v -o "$work/tvm$n.time" "$cli" print --app-dir "$dir" --template 基准运单 --all \
    --order number --pdf "$work/tvm$n.pdf" >/dev/null 2>"$work/tvm$n.err" || { cat "$work/tvm$n.err" >&2; exit 1; }
  /usr/bin/time -v -o "$work/raw$n.time" "$straight" "$dir" "$work/raw$n.pdf" \
    >/dev/null 2>"$work/raw$n.err" || { cat "$work/raw$n.err" >&2; exit 1; }
  gl_ran=""
  if (( n <= ${GLABELS_MAX:-1000} )) && (cd "$dir" && ulimit -v $((${GLABELS_LIMIT_MB:-12000} * 1024)) &&
    /usr/bin/time -v -o "$work/gl$n.time" glabels-3-batch -i "$dir/waybills.csv" \
      -o "$work/gl$n.pdf" "$glabels_doc" >/dev/null 2>&1); then
    gl_ran=1 gl_wall="$(seconds "$work/gl$n.time")" gl_cpu="$(cpu "$work/gl$n.time")"
  fi
  for tag in "$n"; do
    wall="$(seconds "$work/tvm$tag.time")"
    used="$(cpu "$work/tvm$tag.time")"
    swall="$(seconds "$work/raw$tag.time")"
    sused="$(cpu "$work/raw$tag.time")"
    row="| $n | $wall | $used | $(per_ms "$wall" "$n") | $(per_ms "$used" "$n") | $(peak_mb "$work/tvm$tag.time") | $(pages "$work/tvm$tag.pdf") | $swall | $sused | $(pages "$work/raw$tag.pdf")"
    [[ -z "$first_n" ]] && { first_n=$n; first_wall=$wall; first_cpu=$used; first_swall=$swall; first_scpu=$sused; }
    last_n=$n last_wall=$wall last_cpu=$used last_swall=$swall last_scpu=$sused
    if (( n > ${GLABELS_MAX:-1000} )); then
      echo "$row | not run (GLABELS_MAX) | | | | | $(load) |"
    elif [[ -n "$gl_ran" ]]; then
      ratio="$(awk -v a="$gl_wall" -v b="$wall" -v c="$gl_cpu" -v d="$used" 'BEGIN { printf "%.0f, %.0f", a / b, c / d }')"
      echo "$row | $gl_wall | $gl_cpu | $(peak_mb "$work/gl$n.time") | $(pages "$work/gl$n.pdf") | $ratio | $(load) |"
    else
      echo "$row | failed (memory cap?) | | | | | $(load) |"
    fi
  done
done
if [[ "$last_n" != "$first_n" ]]; then
  awk -v a="$first_n" -v b="$last_n" -v wa="$first_wall" -v wb="$last_wall" -v ca="$first_cpu" -v cb="$last_cpu" \
    'BEGIN { printf "marginal cost from %d to %d waybills: %.3f ms wall, %.3f ms CPU per waybill\n", a, b, (wb - wa) * 1000 / (b - a), (cb - ca) * 1000 / (b - a) }'
  awk -v a="$first_n" -v b="$last_n" -v wa="$first_swall" -v wb="$last_swall" -v ca="$first_scpu" -v cb="$last_scpu" \
      -v pw="$(awk -v x="$first_wall" -v y="$last_wall" 'BEGIN { print y - x }')" -v pc="$(awk -v x="$first_cpu" -v y="$last_cpu" 'BEGIN { print y - x }')" \
    'BEGIN { printf "straight QPainter: %.3f ms wall, %.3f ms CPU per waybill; tovenmark ÷ straight: %.2f× wall, %.2f× CPU\n", (wb - wa) * 1000 / (b - a), (cb - ca) * 1000 / (b - a), pw / (wb - wa), pc / (cb - ca) }'
fi
echo "load average after: $(load)"
