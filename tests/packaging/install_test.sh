#!/usr/bin/env bash
# cmake --install gives the documented layout, and the installed program runs.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/grmaint share/man/man1/grmaint.1 share/doc/grmaint/README.md \
            share/doc/grmaint/examples/grmaint.service share/doc/grmaint/examples/grmaint.timer \
            share/doc/grmaint/examples/grmaint@.service share/doc/grmaint/examples/crontab; do
  [ -f "$work/prefix/$file" ] || { echo "missing $file"; exit 1; }
done
"$build/make-demo-game" "$work/game" >/dev/null
(cd "$work/game" && "$work/prefix/bin/grmaint" >/dev/null)
echo "install ok"
