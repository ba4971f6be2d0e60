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

# The game's files; the POSIX program's lock file has no Windows counterpart
# (a named mutex serves there).
game_files() { ls "$1" | grep -vx GRMAINT.LCK; }

compare_games() {
  local native=$1 windows=$2 name
  [ "$(game_files "$native")" = "$(game_files "$windows")" ] || { echo "file lists differ"; ls "$native" "$windows"; return 1; }
  for name in $(game_files "$native"); do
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
# A failure: a directory in the place of the player file.
mkdir -p "$work/failing"/{native,windows}/SAILORS.GRD
run_both failing empty
grep -q "Error 2 in line 1380" "$work/failing/windows/GRMAINT.ERR"
echo "wine end-to-end ok"
