#!/usr/bin/env bash
# The Debian package builds, unpacks into a scratch root, and its program runs
# on a demo game: once done, then refused the same day.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/grmaint_*.deb)
info=$(dpkg-deb -I "$deb")
for field in Package Version Maintainer Description Depends; do
  grep -q "^ $field: ." <<<"$info" || { echo "missing $field"; echo "$info"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/grmaint usr/share/man/man1/grmaint.1 usr/share/doc/grmaint/README.md \
            usr/share/doc/grmaint/examples/grmaint.timer; do
  [ -f "$work/root/$file" ] || { echo "missing $file"; exit 1; }
done
"$build/make-demo-game" "$work/game" >/dev/null
status=0
(cd "$work/game" && "$work/root/usr/bin/grmaint" >/dev/null) || status=$?
[ "$status" -eq 0 ] || { echo "first run: exit $status"; exit 1; }
status=0
(cd "$work/game" && "$work/root/usr/bin/grmaint" >/dev/null) || status=$?
[ "$status" -eq 2 ] || { echo "second run: exit $status"; exit 1; }
echo "package ok"
