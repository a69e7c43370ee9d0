#!/usr/bin/env bash
# Soak of the kill-point test: POINTS random SIGKILLs (default 200) of each of
# backup, restore and compaction, every one followed by a start of the
# program that must find every committed row and no leftovers. The programs
# are copied first, so a rebuild meanwhile does not change what is tested.
#   bench/kill_soak.sh [BUILD_DIR] [POINTS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
POINTS=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD_DIR/app" "$work/app"
cp "$BUILD_DIR/tests/test_killpoints" "$work/"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TVM_APP_DIR="$work/app" TVM_KILL_POINTS=$POINTS
start=$(date +%s)
"$work/test_killpoints" --gtest_brief=0
echo "kill points per operation: $POINTS, wall time: $(( $(date +%s) - start )) s"
