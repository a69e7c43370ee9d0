#!/usr/bin/env bash
# Batch printing benchmark: the same waybills on the same 230 x 127 mm
# template (20 labels, one Code 128 barcode, Chinese text) printed to PDF by
# tovenmark-cli and by gLabels 3 (glabels-3-batch merging a CSV file).
# Whole-process wall time and peak memory come from /usr/bin/time -v.
#
#   bench/print_bench.sh [BUILD_DIR]        (default: build; COUNTS="1000 5000")
#
# gLabels keeps every merged page in memory (about 2.7 GB for 1 000 of these
# pages, growing with the batch), so it runs only up to GLABELS_MAX waybills
# (default 1000) and its address space is capped at GLABELS_LIMIT_MB (default
# 12000) to keep the machine usable; a run that hits the cap is reported.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-${BUILD_DIR:-build}}")"
counts="${COUNTS:-1000 5000}"
cli="$build/app/tovenmark-cli"
gen="$build/bench/print_bench_data"
glabels_doc="$PWD/bench/glabels/waybill.glabels"
for tool in "$cli" "$gen"; do
  [[ -x "$tool" ]] || { echo "missing $tool: build the targets tovenmark-cli and print_bench_data" >&2; exit 1; }
done
command -v glabels-3-batch >/dev/null || { echo "glabels-3-batch is not installed (Debian package glabels)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

# "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:04.20" -> seconds
seconds() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s }' "$1"; }
peak_mb() { awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$1"; }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

printf '%-8s | %-10s %9s %10s %6s | %-10s %9s %10s %6s | %s\n' \
  waybills program "time (s)" "peak (MB)" pages program "time (s)" "peak (MB)" pages "glabels/tovenmark time"
for n in $counts; do
  dir="$work/app$n"
  "$gen" "$dir" "$n" >/dev/null 2>"$work/gen$n.err" || { cat "$work/gen$n.err" >&2; exit 1; }
  /usr/bin/time -v -o "$work/tvm$n.time" "$cli" print --app-dir "$dir" --template 基准运单 --all \
    --order number --pdf "$work/tvm$n.pdf" >/dev/null 2>"$work/tvm$n.err" || { cat "$work/tvm$n.err" >&2; exit 1; }
  if (( n > ${GLABELS_MAX:-1000} )); then
    printf '%-8s | %-10s %9s %10s %6s | %-10s %s\n' "$n" tovenmark "$(seconds "$work/tvm$n.time")" \
      "$(peak_mb "$work/tvm$n.time")" "$(pages "$work/tvm$n.pdf")" glabels "skipped (GLABELS_MAX)"
    continue
  fi
  (cd "$dir" && ulimit -v $((${GLABELS_LIMIT_MB:-12000} * 1024)) &&
    /usr/bin/time -v -o "$work/gl$n.time" glabels-3-batch -i "$dir/waybills.csv" \
    -o "$work/gl$n.pdf" "$glabels_doc" >/dev/null 2>&1) || echo "glabels failed for $n waybills (memory cap?)" >&2
  t_tvm="$(seconds "$work/tvm$n.time")"
  t_gl="$(seconds "$work/gl$n.time")"
  printf '%-8s | %-10s %9s %10s %6s | %-10s %9s %10s %6s | %s\n' "$n" \
    tovenmark "$t_tvm" "$(peak_mb "$work/tvm$n.time")" "$(pages "$work/tvm$n.pdf")" \
    glabels "$t_gl" "$(peak_mb "$work/gl$n.time")" "$(pages "$work/gl$n.pdf")" \
    "$(awk -v a="$t_gl" -v b="$t_tvm" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
done
