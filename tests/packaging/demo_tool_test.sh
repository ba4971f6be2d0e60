#!/usr/bin/env bash
# make-demo-game: --help shows the usage, a mistyped option or a day that is
# no calendar day is refused, and neither makes a directory; a name makes the
# game there, dated from today or from the --date day.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
out=$("$tool" --help)
[[ $out == "usage: make-demo-game DIRECTORY [--ordinary]"* ]] || { echo "no usage: $out"; exit 1; }
status=0
"$tool" --bogus 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "--bogus gave $status"; exit 1; }
for args in "game --date 2026-02-29" "game --date 12-15-2026" "game --date" "game --ordinary --ordinary"; do
  status=0
  # shellcheck disable=SC2086
  "$tool" $args 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || { echo "$args gave $status"; exit 1; }
done
[ -z "$(ls -A)" ] || { echo "made: $(ls -A)"; exit 1; }
"$tool" game
[ -f game/SAILORS.GRD ] || { echo "no game made"; exit 1; }
"$tool" dated --date 2024-03-01 --ordinary >/dev/null
[ "$(cat dated/DATE.GRD)" = $'02-29-2024\r' ] || { echo "DATE.GRD of 2024-03-01: $(cat -v dated/DATE.GRD)"; exit 1; }
echo "demo tool ok"
