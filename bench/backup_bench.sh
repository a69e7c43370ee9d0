#!/usr/bin/env bash
# Backup against gzip -9 on the same database file, whole process, side by
# side: `tovenmark-cli backup` (consistent copy, integrity check, archive of
# 16 KB pieces each its own zlib stream) and `gzip -9` of the file.
# Reports the median of RUNS runs each: CPU (user+sys) seconds, wall seconds
# and minor page faults; CPU is the figure to compare on a shared machine.
#   bench/backup_bench.sh [BUILD_DIR] [WAYBILLS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WAYBILLS=${2:-50000}
RUNS=${3:-5}
cli="$BUILD_DIR/app/tovenmark-cli"
gen="$BUILD_DIR/bench/print_bench_data"
for tool in "$cli" "$gen"; do
  [[ -x "$tool" ]] || { echo "missing $tool: build tovenmark-cli and print_bench_data" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
"$gen" "$work/app" "$WAYBILLS" >/dev/null
db="$work/app/Tovenmark.db"

# One run: prints "cpu wall faults".
measure() {
  /usr/bin/time -f "%U %S %e %R" -o "$work/t" "$@" >/dev/null 2>&1
  awk '{printf "%.3f %.3f %d\n", $1 + $2, $3, $4}' "$work/t"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

: >"$work/backup" ; : >"$work/gzip"
for _ in $(seq "$RUNS"); do
  measure "$cli" backup "$work/out.tvb" --app-dir "$work/app" >>"$work/backup"
  measure sh -c "gzip -9 -c '$db' >'$work/out.gz'" >>"$work/gzip"
done
b_cpu=$(cut -d' ' -f1 "$work/backup" | median); b_wall=$(cut -d' ' -f2 "$work/backup" | median)
b_faults=$(cut -d' ' -f3 "$work/backup" | median)
g_cpu=$(cut -d' ' -f1 "$work/gzip" | median); g_wall=$(cut -d' ' -f2 "$work/gzip" | median)
g_faults=$(cut -d' ' -f3 "$work/gzip" | median)
echo "database: $(stat -c %s "$db") bytes ($WAYBILLS waybills), load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "archive: $(stat -c %s "$work/out.tvb") bytes, gzip -9: $(stat -c %s "$work/out.gz") bytes"
printf "%-22s %8s %8s %12s\n" "" "CPU s" "wall s" "page faults"
printf "%-22s %8s %8s %12s\n" "tovenmark-cli backup" "$b_cpu" "$b_wall" "$b_faults"
printf "%-22s %8s %8s %12s\n" "gzip -9" "$g_cpu" "$g_wall" "$g_faults"
awk -v b="$b_cpu" -v g="$g_cpu" 'BEGIN {printf "backup / gzip -9 (CPU): %.2f\n", b / g}'
