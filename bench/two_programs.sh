#!/usr/bin/env bash
# Two programs saving at once: two loops of RUNS (default 300) runs of
# `tovenmark-cli add-waybill` on one program folder, 20 backups taken
# meanwhile. Reports failed runs, the waybills stored, whether their
# proposed numbers are all distinct, and the wall time with the load.
#
#   bench/two_programs.sh [BUILD_DIR] [RUNS]
set -u
cli="$(realpath "${1:-build}")/app/tovenmark-cli"; runs="${2:-300}"
[[ -x "$cli" ]] || { echo "missing $cli: build the target tovenmark-cli" >&2; exit 1; }
app="$(mktemp -d)"; out="$(mktemp -d)"
export QT_QPA_PLATFORM=offscreen
: > "$app/Tovenmark.db"
"$cli" add-waybill --app-dir "$app" --yes toName=首单 >/dev/null || exit 1
python3 - "$app/Tovenmark.db" <<'PY'
import sqlite3,sys
c=sqlite3.connect(sys.argv[1]); c.execute("insert into shipType(ID,shipName,isDefault) values(7,'顺丰',1)"); c.commit()
PY
"$cli" add-waybill --app-dir "$app" --yes FNo=SF100000 toName=起号 >/dev/null || exit 1
start=$(date +%s.%N)
loop() { local tag=$1 e=0; for i in $(seq 1 "$runs"); do "$cli" add-waybill --app-dir "$app" --yes toAdd=杭州 toName=$tag$i >/dev/null 2>>"$out/$tag.err" || e=$((e+1)); done; echo "$tag failures: $e"; }
backups() { local e=0; for i in $(seq 1 20); do "$cli" backup "$out/b$i.tvb" --app-dir "$app" >/dev/null 2>>"$out/backup.err" || e=$((e+1)); sleep 0.5; done; echo "backup failures: $e"; }
loop 甲 & loop 乙 & backups & wait
end=$(date +%s.%N)
python3 - "$app/Tovenmark.db" <<'PY'
import sqlite3,sys
c=sqlite3.connect(sys.argv[1])
print("waybills:", c.execute("select count(*) from expressList where toName like '甲%' or toName like '乙%'").fetchone()[0])
print("numbered SF:", c.execute("select count(*), count(distinct FNo), min(FNo), max(FNo) from expressList where FNo like 'SF%'").fetchone())
PY
echo "archives: $(ls "$out"/*.tvb | wc -l)"; cat "$out"/*.err | head -5
awk -v a="$start" -v b="$end" 'BEGIN { printf "wall %.1f s\n", b - a }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$app" "$out"
