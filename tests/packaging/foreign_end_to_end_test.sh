#!/usr/bin/env bash
# A foreign build of grmaint does what the native program does on the same
# games: the same console text, the same files byte for byte (the random ship
# roster and grid locations aside), the same exit statuses.
#   windows: grmaint.exe under wine; its console lines end with CR LF.
#   arm64: the arm64 Linux program under qemu-aarch64; its console is the same
#   byte for byte, and its grreport gives the same reports.
# Usage: foreign_end_to_end_test.sh BUILD_DIR windows|arm64 PROGRAM
set -euo pipefail
build=$1 kind=$2 program=$3
case "$kind" in
  windows)
    [ -f "$program" ] || { echo "missing $program: build the windows preset first"; exit 1; }
    command -v wine >/dev/null || { echo "wine is not installed"; exit 1; }
    export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$HOME/.wine-grmaint}
    run_foreign() { wine "$program" "$@"; }
    foreign() { run_foreign "$@" 2>/dev/null; }
    console() { tr -d '\r'; } ;;
  arm64)
    [ -f "$program" ] || { echo "missing $program: build the linux-arm64 preset first"; exit 1; }
    # Skipped, not failed, where scripts/ensure-tools could not install qemu.
    command -v qemu-aarch64 >/dev/null || { echo "SKIP: qemu-aarch64 is not installed (Debian: qemu-user)"; exit 77; }
    run_foreign() { qemu-aarch64 -L /usr/aarch64-linux-gnu "$program" "$@"; }
    foreign() { run_foreign "$@"; }
    console() { cat; } ;;
  *) echo "unknown kind $kind"; exit 1 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A record file with the first `mask` bytes of each record blanked.
masked() { fold -b -w "$2" "$1" | cut -b "$(($3 + 1))-"; }
# The record length of a record file, from the program's own layouts.
lengths=$("$build/make-demo-game" --record-lengths)
length_of() { awk -v name="$1" '$1 == name { print $2 }' <<<"$lengths"; }

# Called in a condition, where set -e is off: every comparison returns itself.
# The game's files; the POSIX program's lock files have no Windows counterpart
# (a named mutex serves there), and the undo data holds checksums of the
# random roster and the host's boot id: both builds are asked to take the
# night back instead, and the games compared after that.
game_files() { ls "$1" | grep -vx -e GRMAINT.LCK -e GRMAINT.WLK -e 'GRMAINT\.UND.*'; }

compare_games() {
  local native=$1 foreign=$2 name
  [ "$(game_files "$native")" = "$(game_files "$foreign")" ] || { echo "file lists differ"; ls "$native" "$foreign"; return 1; }
  for name in $(game_files "$native"); do
    [ -f "$native/$name" ] || continue
    case "$name" in
      SHIPS.GRD) [ "$(grep -c $'\r$' "$foreign/$name")" -eq 14 ] || return 1 ;;
      GREEF.GRD | WHO.GRD)
        diff <(masked "$native/$name" "$(length_of "$name")" 4) \
          <(masked "$foreign/$name" "$(length_of "$name")" 4) || return 1 ;;
      GRMAINT.ERR) diff <(sed 's/, [0-9:]*: /, /' "$native/$name") <(sed 's/, [0-9:]*: /, /' "$foreign/$name") ||
                     return 1 ;;
      # The history's time of day, the run's own milliseconds and the boot
      # mark (which Windows does not tell) are the host's; the rest of each
      # line is the night's.
      GRMAINT.LOG) diff <(sed 's/ [0-9:]* / /; s/ ms=[0-9]*//; s/ boot=[^ \r]*//' "$native/$name") \
                     <(sed 's/ [0-9:]* / /; s/ ms=[0-9]*//; s/ boot=[^ \r]*//' "$foreign/$name") || return 1 ;;
      *) cmp "$native/$name" "$foreign/$name" || return 1 ;;
    esac
  done
}

run_both() {  # label, then rollover, ordinary or empty
  local label=$1 game=$2 side
  mkdir -p "$work/$label"/{native,foreign}
  for side in native foreign; do
    case "$game" in
      rollover) "$build/make-demo-game" "$work/$label/$side" >/dev/null ;;
      ordinary) "$build/make-demo-game" "$work/$label/$side" --ordinary >/dev/null ;;
      new) : >"$work/$label/$side/SAILORS.GRD" ;;
    esac
  done
  for pass in 1 2; do
    local a=0 b=0
    (cd "$work/$label/native" && "$build/grmaint" >"$work/native.out") || a=$?
    (cd "$work/$label/foreign" && foreign >"$work/foreign.out") || b=$?
    [ "$a" -eq "$b" ] || { echo "$label pass $pass: exit $a natively, $b in the $kind build"; return 1; }
    cmp "$work/native.out" <(console <"$work/foreign.out") ||
      { echo "$label pass $pass: console differs"; return 1; }
    compare_games "$work/$label/native" "$work/$label/foreign" || { echo "$label pass $pass: files differ"; return 1; }
    echo "$label pass $pass: exit $a on both"
  done
  local a=0 b=0
  (cd "$work/$label/native" && "$build/grmaint" --undo >/dev/null 2>&1) || a=$?
  (cd "$work/$label/foreign" && foreign --undo >/dev/null 2>&1) || b=$?
  [ "$a" -eq "$b" ] || { echo "$label undo: exit $a natively, $b in the $kind build"; return 1; }
  compare_games "$work/$label/native" "$work/$label/foreign" || { echo "$label undo: files differ"; return 1; }
  echo "$label undo: exit $a on both"
}

run_both rollover rollover
run_both ordinary ordinary
run_both empty empty
run_both new new
# A failure: a directory in the place of the player file.
mkdir -p "$work/failing"/{native,foreign}/SAILORS.GRD
run_both failing empty
grep -q "Error 2 in line 1380" "$work/failing/foreign/GRMAINT.ERR"
rm "$work/failing/foreign/DATE.GRD"
(cd "$work/failing/foreign" && run_foreign >/dev/null 2>"$work/foreign.err") || true
grep -q "^grmaint: error 2 (not a file) at step 1380 (player file): SAILORS.GRD: " "$work/foreign.err" ||
  { echo "no diagnostics line in the $kind build:"; cat "$work/foreign.err"; exit 1; }

# The options (with "/?" as Windows has it); none touches the directory.
before=$(ls -l --time-style=full-iso "$work/ordinary/foreign")
if [ "$kind" = windows ]; then
  status=0
  foreign /? >"$work/help.out" || status=$?
  [ "$status" -eq 0 ] && grep -q '^Usage: grmaint' "$work/help.out" && grep -q '/?' "$work/help.out" ||
    { echo "/? under wine: status $status"; cat "$work/help.out"; exit 1; }
fi
[ "$(cd "$work/ordinary/foreign" && foreign --version | console | tr -d '\r')" = \
  "$("$build/grmaint" --version)" ] || { echo "--version differs in the $kind build"; exit 1; }
status=0
(cd "$work/ordinary/foreign" && foreign --bogus >/dev/null 2>&1) || status=$?
[ "$status" -eq 64 ] || { echo "--bogus in the $kind build: status $status"; exit 1; }
[ "$before" = "$(ls -l --time-style=full-iso "$work/ordinary/foreign")" ] ||
  { echo "an option touched the directory in the $kind build"; exit 1; }
# The arm64 grreport gives the native one's report, text and JSON, on the
# games the runs left.
if [ "$kind" = arm64 ]; then
  report=$(dirname "$program")/grreport
  [ -f "$report" ] || { echo "missing $report"; exit 1; }
  for game in ordinary rollover failing; do
    for form in --date --json; do
      args=("$form")
      [ "$form" = --json ] && args=(--json --date)
      # The preview's error record takes the time of day of each report's
      # own clock, which a second may part.
      clock='s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]: Error/HH:MM:SS: Error/'
      diff <("$build/grreport" "${args[@]}" 03-01-2027 "$work/$game/native" | sed "$clock") \
        <(qemu-aarch64 -L /usr/aarch64-linux-gnu "$report" "${args[@]}" 03-01-2027 "$work/$game/native" |
          sed "$clock") ||
        { echo "grreport ${args[*]} on $game differs in the $kind build"; exit 1; }
    done
    echo "grreport on $game: the same in both"
  done
fi
echo "$kind end-to-end ok"
