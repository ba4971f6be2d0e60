#!/usr/bin/env bash
# The Debian package builds and unpacks into a scratch root with its licence,
# changelog, the operator's page (not the developers' README), compressed
# manual pages and the systemd units; every version in it is the package's;
# its program runs on a demo game: once done, then refused the same day.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/grmaint_*.deb)
info=$(dpkg-deb -I "$deb")
for field in Package Version Maintainer Description Depends; do
  grep -q "^ $field: ." <<<"$info" || { echo "missing $field"; echo "$info"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Section)" = admin ] || { echo "section is not admin"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
doc=usr/share/doc/grmaint
for file in usr/bin/grmaint usr/bin/grreport usr/share/man/man1/grmaint.1.gz usr/share/man/man1/grreport.1.gz \
            $doc/copyright $doc/changelog.gz $doc/operating.md $doc/examples/override.conf $doc/examples/page.conf \
            usr/lib/systemd/system/grmaint@.service usr/lib/systemd/system/grmaint@.timer; do
  [ -f "$work/root/$file" ] || { echo "missing $file"; exit 1; }
done
[ ! -e "$work/root/$doc/README.md" ] || { echo "the package ships the developers' README"; exit 1; }
grep -qx "ExecStart=/usr/bin/grmaint" "$work/root/usr/lib/systemd/system/grmaint@.service" ||
  { echo "the packaged service does not start /usr/bin/grmaint"; exit 1; }
# Shipped, never enabled by the package itself.
[ -z "$(find "$work/root" -path '*.wants*')" ] || { echo "the package enables a unit"; exit 1; }

# One version: the package's, in the changelog's latest entry and the manual
# pages' titles and both programs' --version; only the banner keeps its
# MAJOR.MINOR as 2.00.
version=$(dpkg-deb -f "$deb" Version)
latest=$(gzip -dc "$work/root/$doc/changelog.gz" | head -n 1)
[[ "$latest" == "grmaint ($version) "* ]] || { echo "changelog's latest entry: $latest, package: $version"; exit 1; }
for page in grmaint grreport; do
  title=$(gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" | grep '^\.TH ')
  [[ "$title" == *"\"$page $version\""* ]] || { echo "$page.1 title: $title, package: $version"; exit 1; }
done
IFS=. read -r major minor _ <<<"$version"
banner=$(printf '%d.%02d' "$major" "$minor")
for program in grmaint grreport; do
  [ "$("$work/root/usr/bin/$program" --version)" = "$program $version" ] ||
    { echo "$program --version is not $program $version"; exit 1; }
done
grep -q "^Copyright: .*Gullwind Reef maintainers" "$work/root/$doc/copyright" || { echo "no copyright holder"; exit 1; }

"$build/make-demo-game" "$work/game" >/dev/null
status=0
(cd "$work/game" && "$work/root/usr/bin/grmaint" >"$work/first.out") || status=$?
[ "$status" -eq 0 ] || { echo "first run: exit $status"; exit 1; }
grep -q "$banner" "$work/first.out" || { echo "the banner does not show $banner"; exit 1; }
status=0
(cd "$work/game" && "$work/root/usr/bin/grmaint" >/dev/null) || status=$?
[ "$status" -eq 2 ] || { echo "second run: exit $status"; exit 1; }
echo "package ok"
