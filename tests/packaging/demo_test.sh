#!/usr/bin/env bash
# scripts/demo on the built programs: it ends with the run's status 0, its
# output is text a terminal shows as it is (the undo data, a binary file,
# shows as its length, the length of the file the run left), and it shows
# the game before the run, the report, the dry run and what changed.
# Usage: demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
status=0
(cd "$work" && bash "$src/scripts/demo" "$build" >"$work/out" 2>&1) || status=$?
[ "$status" -eq 0 ] || { problem "scripts/demo ended with $status"; tail -20 "$work/out"; }
! LC_ALL=C grep -q '[^[:print:][:space:]]' "$work/out" || problem "scripts/demo writes bytes a terminal does not show"
size=$(wc -c <"$work/demo/GRMAINT.UND")
# The line after the heading, taken whole first: a grep -q reading a pipe may
# end before its writer does, which pipefail would count as a failure.
shown=$(grep -A1 -x '> --- GRMAINT.UND' "$work/out" || true)
grep -qx "> binary, $size bytes" <<<"$shown" ||
  { problem "the undo data is not shown as 'binary, $size bytes'"; grep -A2 'GRMAINT.UND$' "$work/out"; }
for heading in '===== the demo game before the run' '===== grreport: the game, and what tonight'"'"'s run will do' \
               '===== grmaint --dry-run: tonight'"'"'s run, changing nothing' '===== exit status 0; what changed'; do
  grep -qxF "$heading" "$work/out" || problem "scripts/demo does not show '$heading'"
done
[ "$fail" -ne 0 ] || echo "demo ok"
exit "$fail"
