#!/usr/bin/env bash
# lintian finds no error and no warning in the Debian package of a build
# (informational tags are shown, not failed). The package has no overrides.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1
# Skipped, not failed, where scripts/ensure-tools could not install lintian.
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/grmaint_*.deb)
echo "lintian $(lintian --print-version) on $(basename "$deb"):"
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.out" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.out" || true
[ "$status" -eq 0 ] || { echo "lintian reports errors or warnings"; exit 1; }
echo "lintian ok"
