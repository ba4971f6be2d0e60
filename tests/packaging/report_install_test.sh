#!/usr/bin/env bash
# cmake --install puts grreport and its man page beside grmaint, and the
# installed program reports on a demo game without changing a byte of it.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/grreport share/man/man1/grreport.1.gz; do
  [ -f "$work/prefix/$file" ] || { echo "missing $file"; exit 1; }
done
"$build/make-demo-game" "$work/game" >/dev/null
cp -a "$work/game" "$work/before"
"$work/prefix/bin/grreport" "$work/game" >"$work/report.txt"
"$work/prefix/bin/grreport" --json "$work/game" >"$work/report.json"
diff -r "$work/before" "$work/game" || { echo "the game directory changed"; exit 1; }
grep -q "^Tonight's run on " "$work/report.txt" || { echo "no tonight section"; exit 1; }
if awk 'length > 80 { exit 1 }' "$work/report.txt"; then :; else echo "line over 80 columns"; exit 1; fi
head -c 1 "$work/report.json" | grep '{' >/dev/null || { echo "no JSON document"; exit 1; }
echo "install ok"
