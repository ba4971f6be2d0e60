#!/usr/bin/env bash
# A man page renders without warnings and has its sections.
# Usage: man_page_test.sh PAGE SECTION...
set -euo pipefail
page=$1
shift
warnings=$(groff -t -ww -man -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; exit 1; }
fi
for section in "$@"; do
  grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "missing section $section"; exit 1; }
done
echo "man page ok"
