#!/usr/bin/env bash
# make-demo-game: --help shows the usage, a mistyped option is refused, and
# neither makes a directory; a name makes the game there.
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
[ -z "$(ls -A)" ] || { echo "made: $(ls -A)"; exit 1; }
"$tool" game
[ -f game/SAILORS.GRD ] || { echo "no game made"; exit 1; }
echo "demo tool ok"
