#!/usr/bin/env bash
# grmaint.exe under wine does what the native program does on the same games:
# the same console text (CR LF aside), the same files byte for byte (the
# random ship roster and grid locations aside), the same exit statuses.
set -euo pipefail
build=$1 exe=$2
[ -f "$exe" ] || { echo "missing $exe: build the windows preset first"; exit 1; }
command -v wine >/dev/null || { echo "wine is not installed"; exit 1; }
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$HOME/.wine-grmaint}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A record file with the first `mask` bytes of each record blanked.
masked() { fold -b -w "$2" "$1" | cut -b "$(($3 + 1))-"; }

compare_games() {
  local native=$1 windows=$2 name
  [ "$(ls "$native")" = "$(ls "$windows")" ] || { echo "file lists differ"; ls "$native" "$windows"; return 1; }
  for name in $(ls "$native"); do
    [ -f "$native/$name" ] || continue
    case "$name" in
      SHIPS.GRD) [ "$(grep -c $'\r$' "$windows/$name")" -eq 14 ] || return 1 ;;
      GREEF.GRD) diff <(masked "$native/$name" 84 4) <(masked "$windows/$name" 84 4) ;;
      WHO.GRD) diff <(masked "$native/$name" 82 4) <(masked "$windows/$name" 82 4) ;;
      GRMAINT.ERR) diff <(sed 's/, [0-9:]*: /, /' "$native/$name") <(sed 's/, [0-9:]*: /, /' "$windows/$name") ;;
      *) cmp "$native/$name" "$windows/$name" ;;
    esac
  done
}

run_both() {  # label, then rollover, ordinary or empty
  local label=$1 kind=$2 side
  mkdir -p "$work/$label"/{native,windows}
  for side in native windows; do
    case "$kind" in
      rollover) "$build/make-demo-game" "$work/$label/$side" >/dev/null ;;
      ordinary) "$build/make-demo-game" "$work/$label/$side" --ordinary >/dev/null ;;
      new) : >"$work/$label/$side/SAILORS.GRD" ;;
    esac
  done
  for pass in 1 2; do
    local a=0 b=0
    (cd "$work/$label/native" && "$build/grmaint" >"$work/native.out") || a=$?
    (cd "$work/$label/windows" && wine "$exe" >"$work/windows.out" 2>/dev/null) || b=$?
    [ "$a" -eq "$b" ] || { echo "$label pass $pass: exit $a natively, $b under wine"; return 1; }
    cmp <(cat "$work/native.out") <(tr -d '\r' <"$work/windows.out") ||
      { echo "$label pass $pass: console differs"; return 1; }
    compare_games "$work/$label/native" "$work/$label/windows" || { echo "$label pass $pass: files differ"; return 1; }
    echo "$label pass $pass: exit $a on both"
  done
}

run_both rollover rollover
run_both ordinary ordinary
run_both empty empty
run_both new new
# A failure: a directory in the place of the player file.
mkdir -p "$work/failing"/{native,windows}/SAILORS.GRD
run_both failing empty
grep -q "Error 2 in line 1380" "$work/failing/windows/GRMAINT.ERR"
rm "$work/failing/windows/DATE.GRD"
(cd "$work/failing/windows" && wine "$exe" >/dev/null 2>"$work/windows.err") || true
grep -q "^grmaint: error 2 (not a file) at step 1380 (player file): SAILORS.GRD: " "$work/windows.err" ||
  { echo "no diagnostics line under wine:"; cat "$work/windows.err"; exit 1; }

# The options, with "/?" as Windows has it; none touches the directory.
before=$(ls -l --time-style=full-iso "$work/ordinary/windows")
status=0
wine "$exe" /? >"$work/help.out" 2>/dev/null || status=$?
[ "$status" -eq 0 ] && grep -q '^Usage: grmaint' "$work/help.out" && grep -q '/?' "$work/help.out" ||
  { echo "/? under wine: status $status"; cat "$work/help.out"; exit 1; }
[ "$(cd "$work/ordinary/windows" && wine "$exe" --version 2>/dev/null | tr -d '\r')" = \
  "$("$build/grmaint" --version)" ] || { echo "--version differs under wine"; exit 1; }
status=0
(cd "$work/ordinary/windows" && wine "$exe" --bogus >/dev/null 2>&1) || status=$?
[ "$status" -eq 64 ] || { echo "--bogus under wine: status $status"; exit 1; }
[ "$before" = "$(ls -l --time-style=full-iso "$work/ordinary/windows")" ] ||
  { echo "an option touched the directory under wine"; exit 1; }
echo "wine end-to-end ok"
