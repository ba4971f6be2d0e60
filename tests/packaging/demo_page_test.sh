#!/usr/bin/env bash
# The README's screenshot of the page is of what the current programs write:
# the hash beside it is that of the page scripts/demo-page makes now (the
# picture's own bytes vary with the browser's version and fonts; the page
# does not).
# Usage: demo_page_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
current=$(bash "$src/scripts/demo-page" --hash "$build")
marker='<!-- demo-page: scripts/demo-page made doc/demo-page.png from the page whose SHA-256 (its time of making left out) is'
shown=$(grep -F "$marker" "$src/README.md" | sed -E 's/.* is ([0-9a-f]+) -->$/\1/')
[ -n "$shown" ] || { echo "README.md has no demo-page marker"; exit 1; }
[ -f "$src/doc/demo-page.png" ] || { echo "doc/demo-page.png is missing"; exit 1; }
[ "$shown" = "$current" ] ||
  { echo "the README's page screenshot is not of the programs' page ($shown, now $current): run scripts/demo-page"; exit 1; }
echo "demo page current"
