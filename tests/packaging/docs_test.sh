#!/usr/bin/env bash
# The documentation matches the program: the README's install row names every
# program and man page that cmake --install puts in place, the README and both
# man pages give every exit status and how to run again after a failure,
# grmaint(1) points to grreport(1), and the man pages' examples use dates of
# now rather than of 1991.
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
row=$(grep '^| `cmake --install' "$src/README.md")
for file in $(cd "$work/prefix" && find bin share/man -type f | sort); do
  [[ $row == *"\`$file\`"* ]] || problem "README's install row lacks $file"
done

for page in README.md doc/grmaint.1 doc/grreport.1; do
  text=$(sed 's/\\-/-/g; s/\\f[BIR]//g' "$src/$page")
  for status in 0 1 2 3 64; do
    grep -Eq "(^|\| |^\.B )$status( |$)" <<<"$text" || problem "$page lacks exit status $status"
  done
  grep -q 'DATE.GRD' <<<"$text" && grep -Eqi 'remove( |$)' <<<"$text" ||
    problem "$page does not say to remove DATE.GRD to run again"
  grep -qi 'second run' <<<"$text" || problem "$page does not say what a second run does"
done
grep -A4 '^\.SH SEE ALSO' "$src/doc/grmaint.1" | grep -q '^\.BR grreport (1)' ||
  problem "grmaint(1) does not name grreport(1) under SEE ALSO"
! grep -n '1991' "$src/doc/grmaint.1" "$src/doc/grreport.1" || problem "a man page still dates 1991"
grep -q 'grreport.exe' "$src/README.md" || problem "README does not name grreport.exe"
grep -q 'GRMAINT_TESTS=OFF' "$src/README.md" || problem "README does not give the programs-only build"
exit "$fail"
