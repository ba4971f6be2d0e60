#!/usr/bin/env bash
# The documentation matches the program: the README's install row names every
# program and man page that cmake --install puts in place, the README and both
# man pages give every exit status and how to run again after a failure,
# grmaint(1) points to grreport(1), and the man pages' examples use dates of
# now rather than of 1991; a new game is made as its user (in the README's
# Scheduling before the timer is enabled), and the two programs document the
# same bad-usage line and the options they share; the Layout quotes the
# report's order as the layer lint holds it.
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
for page in README.md doc/grmaint.1; do
  sed 's/\\-/-/g; s/\\f[BIR]//g' "$src/$page" | grep -Eq 'runuser -u [a-z]+ -- touch [^ ]*SAILORS\.GRD' ||
    problem "$page does not make a new game's SAILORS.GRD as the game's user"
done
scheduling=$(sed -n '/^## Scheduling/,/^## [^S]/p' "$src/README.md")
line_of() { { grep -n "$1" <<<"$scheduling" || true; } | head -1 | cut -d: -f1; }
made=$(line_of 'runuser -u .* -- touch .*SAILORS\.GRD')
enabled=$(line_of 'systemctl enable')
[[ -n $made && -n $enabled && $made -lt $enabled ]] ||
  problem "README's Scheduling does not make the game before enabling the timer"
for program in grmaint grreport; do
  text=$(sed 's/\\-/-/g; s/\\f[BIR]//g' "$src/doc/$program.1")
  grep -qF "$program: unknown option '--frob'; try '$program --help'" <<<"$text" ||
    problem "$program.1 does not give the bad-usage line"
  for option in '-h' '-V'; do
    grep -Eq "(^|[ \"])$option(,| |$)" <<<"$text" || problem "$program.1 lacks $option"
  done
done
grep -q 'YYYY-MM-DD' <<<"$(sed -n '/^\.SH OPTIONS/,/^\.SH "JSON/p' "$src/doc/grreport.1")" ||
  problem "grreport.1 does not take an ISO date for --date"
grep -q 'grreport.exe' "$src/README.md" || problem "README does not name grreport.exe"
grep -q 'GRMAINT_TESTS=OFF' "$src/README.md" || problem "README does not give the programs-only build"
# The README's Layout quotes the order of the report's files that the layer
# lint checks.
script_order=$(sed -n 's/^report_order="\(.*\)"$/\1/p' "$src/scripts/lint-layers")
readme_order=$(sed -n 's/^report order: `\(.*\)`$/\1/p' "$src/README.md")
[[ -n $script_order && $script_order == "$readme_order" ]] ||
  problem "README's report order '$readme_order' is not lint-layers' '$script_order'"
exit "$fail"
