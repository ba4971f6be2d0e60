#!/usr/bin/env bash
# The example units pass systemd-analyze verify (skipped where it is missing).
set -euo pipefail
src=$1 program=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
for unit in grmaint.service grmaint.timer grmaint@.service grmaint@.timer; do
  sed -e "s|/usr/bin/grmaint|$program|" -e "s|/srv/gullwind|$work/game|" -e "s|/srv/%i|$work/%i|" \
      -e "s|^User=.*|User=$(id -un)|" "$src/doc/examples/$unit" >"$work/$unit"
done
mkdir "$work/x"
(cd "$work" && systemd-analyze verify --man=no grmaint.service grmaint.timer)
(cd "$work" && systemd-analyze verify --man=no grmaint@x.service grmaint@x.timer)
grep -q '^Type=oneshot$' "$work/grmaint.service"
grep -q '^SuccessExitStatus=2$' "$work/grmaint.service"
grep -q '^Persistent=true$' "$work/grmaint.timer"
echo "units ok"
