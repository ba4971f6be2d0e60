#!/usr/bin/env bash
# The README's picture of the report is what the current programs write:
# the block between its markers is the one scripts/demo-report makes now.
# Usage: demo_report_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/demo-report" --print "$build" >"$work/current"
begin=$(head -n 1 "$work/current")
end=$(tail -n 1 "$work/current")
awk -v begin="$begin" -v end="$end" '
  $0 == begin { keep = 1 } keep { print } $0 == end { keep = 0 }' "$src/README.md" >"$work/readme"
[ -s "$work/readme" ] || { echo "README.md has no demo-report block"; exit 1; }
diff -u "$work/readme" "$work/current" ||
  { echo "the README's report is not the programs' own: run scripts/demo-report"; exit 1; }
echo "demo report current"
