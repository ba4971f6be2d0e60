#!/usr/bin/env bash
# cmake --install --strip gives the documented layout with stripped
# programs and the operator's page (not the developers' README), and the
# installed program runs.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
for file in bin/grmaint share/man/man1/grmaint.1.gz share/doc/grmaint/operating.md share/doc/grmaint/copyright \
            share/doc/grmaint/changelog.gz share/doc/grmaint/examples/crontab \
            share/doc/grmaint/examples/override.conf share/doc/grmaint/examples/page.conf lib/systemd/system/grmaint@.service \
            lib/systemd/system/grmaint@.timer; do
  [ -f "$work/prefix/$file" ] || { echo "missing $file"; exit 1; }
done
[ ! -e "$work/prefix/share/doc/grmaint/README.md" ] || { echo "the developers' README is installed"; exit 1; }
for program in grmaint grreport; do
  if readelf -SW "$work/prefix/bin/$program" | grep '\.symtab' >/dev/null; then
    echo "bin/$program is not stripped"
    exit 1
  fi
done
# The service starts the program where this install put it.
grep -qx "ExecStart=$work/prefix/bin/grmaint" "$work/prefix/lib/systemd/system/grmaint@.service" ||
  { echo "the installed service does not start $work/prefix/bin/grmaint"; exit 1; }
"$build/make-demo-game" "$work/game" >/dev/null
(cd "$work/game" && "$work/prefix/bin/grmaint" >/dev/null)
echo "install ok"
