#!/usr/bin/env bash
# The README's Windows lines under wine: the schtasks task's action, run by
# cmd as Task Scheduler would, writes nothing for an ordinary night and the
# failure's lines to its file outside the game; the recovery lines take the
# night back and run it again; grmaint.exe --help and grreport.exe --help,
# the reference there, give every option the lines use.
# Usage: windows_docs_test.sh SOURCE_DIR WINDOWS_BUILD_DIR
set -euo pipefail
src=$1 windows=$(cd "$2" && pwd)
for exe in grmaint.exe grreport.exe; do
  [ -f "$windows/$exe" ] || { echo "missing $windows/$exe: build the windows preset first"; exit 1; }
done
command -v wine >/dev/null || { echo "wine is not installed"; exit 1; }
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$HOME/.wine-grmaint}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
# A path of this machine as wine's Windows programs name it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

section=$(sed -n '/^## Windows/,/^## [^W]/p' "$src/README.md")
schtasks=$(grep -E '^    schtasks /Create ' <<<"$section")
action=$(sed -n 's/.* \/TR "\([^"]*\)"$/\1/p' <<<"$schtasks")
[[ $action == 'cmd /c '* ]] || { echo "the task's action is no cmd /c line: $schtasks"; exit 1; }
# The README's paths made this machine's: the program, the game, the trace.
put_in() {
  local line=$1
  line=${line//'C:\Programs\grmaint\'/"$(winpath "$windows")\\"}
  line=${line//'D:\Games\Gullwind'/"$(winpath "$work/Gullwind")"}
  line=${line//'D:\Games\grmaint.txt'/"$(winpath "$work/grmaint.txt")"}
  printf '%s' "$line"
}
task() { (cd "$work/elsewhere" && wine cmd /c "$(put_in "${action#cmd /c }")") || return $?; }

record() { printf '%-29s%-29s%-10s' "$1" "$1 of the reef" "$2"; }
mkdir "$work/elsewhere" "$work/Gullwind"
printf 'NO\r\n06-01-1991\r\n' >"$work/Gullwind/GRMAINT.CFG"
record Ann 12-31-2999 >"$work/Gullwind/SAILORS.GRD"
status=0
task || status=$?
[ "$status" -eq 0 ] || problem "the task's ordinary night: status $status"
[ -f "$work/Gullwind/DATE.GRD" ] || problem "the task did not run in its game"
[ ! -s "$work/grmaint.txt" ] || problem "an ordinary night left a trace: $(cat "$work/grmaint.txt")"
[ -z "$(ls -A "$work/elsewhere")" ] || problem "the task wrote where it was started: $(ls -A "$work/elsewhere")"

# A failed night: a rollover date too short to read.
rm "$work/Gullwind/DATE.GRD"
printf '30\r\n1-1\r\n' >"$work/Gullwind/GRMAINT.CFG"
status=0
task || status=$?
[ "$status" -eq 1 ] || problem "the task's failed night: status $status"
trace=$(tr -d '\r' <"$work/grmaint.txt")
grep -q '^grmaint: error 6 .* at step 2000 ' <<<"$trace" || problem "the trace has no failure line: $trace"
grep -q '^grmaint: in .*: take this night back with grmaint --undo' <<<"$trace" || problem "the trace has no next step: $trace"
grep -q '^grmaint: the cause and its fix: grreport --check ' <<<"$trace" || problem "the trace has no check: $trace"

# The trace's check, typed into cmd as it stands (from a batch file, which
# wine's own quoting does not touch), reaches the game and finds its
# failure (status 2: the night would be refused, the failure is a warning),
# for the README's path and for one with a space.
check_in_cmd() {  # check_in_cmd LINES: the status of the check they give, run by cmd
  local check
  check=$(sed -n 's/^grmaint: the cause and its fix: grreport //p' <<<"$1")
  printf '@%s\\grreport.exe %s\r\n' "$(winpath "$windows")" "$check" >"$work/check.bat"
  (cd "$work/elsewhere" && wine cmd /c "$(winpath "$work/check.bat")" >"$work/check.out" 2>&1) || return $?
}
status=0
check_in_cmd "$trace" || status=$?
[ "$status" -eq 2 ] || { problem "the trace's check in cmd: status $status"; tr -d '\r' <"$work/check.out"; }
mkdir "$work/Gull wind"
cp "$work/Gullwind/GRMAINT.CFG" "$work/Gullwind/SAILORS.GRD" "$work/Gull wind/"
status=0
(cd "$work/elsewhere" && wine "$windows/grmaint.exe" -C "$(winpath "$work/Gull wind")" >/dev/null 2>"$work/spaced.err") || status=$?
[ "$status" -eq 1 ] || problem "the failed night in a path with a space: status $status"
status=0
check_in_cmd "$(tr -d '\r' <"$work/spaced.err")" || status=$?
[ "$status" -eq 2 ] ||
  { problem "the check in cmd of a path with a space: status $status"; cat "$work/spaced.err" "$work/check.out" | tr -d '\r'; }
rm -r "$work/Gull wind"

# The recovery lines, as the README gives them: the check, the undo's dry
# run, the undo, then (the cause fixed) the night again.
recovery=$(sed -n '/^    grreport\.exe --check /,/^$/p' <<<"$section" | sed -e 's/^    //' -e '/^$/d')
[ "$(wc -l <<<"$recovery")" -eq 4 ] || { echo "the README's recovery lines: $recovery"; exit 1; }
expected=(2 0 0 0)
for line_number in 1 2 3 4; do
  line=$(sed -n "${line_number}p" <<<"$recovery")
  [ "$line_number" -eq 4 ] && printf 'NO\r\n06-01-1991\r\n' >"$work/Gullwind/GRMAINT.CFG"
  program=${line%% *}
  read -r -a arguments <<<"$(put_in "${line#* }")"
  status=0
  (cd "$work/elsewhere" && wine "$windows/$program" "${arguments[@]}" >"$work/line.out" 2>&1) || status=$?
  [ "$status" -eq "${expected[$((line_number - 1))]}" ] ||
    { problem "'$line': status $status, not ${expected[$((line_number - 1))]}"; tr -d '\r' <"$work/line.out"; }
done
grep -q 'Files Updated for ' <(tr -d '\r' <"$work/line.out") || problem "the night run again did not end normally"

# The reference there: every option the lines use is in the program's --help.
for exe in grmaint.exe grreport.exe; do
  status=0
  wine "$windows/$exe" --help >"$work/help" 2>&1 || status=$?
  [ "$status" -eq 0 ] && grep -q "^Usage: ${exe%.exe}" <(tr -d '\r' <"$work/help") ||
    problem "$exe --help: status $status"
  for option in $(grep -oE "${exe} [^\`]*" <<<"$section" | grep -oE ' --?[a-zA-Z][-a-z]*' | sort -u); do
    grep -qE -- "(^|[ [,])$option([ ,=]|$)" <(tr -d '\r' <"$work/help") || problem "$exe --help lacks $option"
  done
done
[ "$fail" -ne 0 ] || echo "windows docs ok"
exit "$fail"
