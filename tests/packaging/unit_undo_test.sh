#!/usr/bin/env bash
# A night killed part-way under the service's view of /proc, then its
# grmaint --undo there, finds the game as before the night: the undo data of
# a night stopped dead is trusted on the boot it was made on, and the boot's
# identity must be readable under the unit's ProtectProc= and ProcSubset=
# (ProcSubset=pid hides /proc/sys/kernel/random/boot_id). The unit is also
# free of PrivateUsers=, under which the game's group is no group of the run
# and a file written whole would lose it. Emulated as the machine allows: a
# mount namespace with /proc mounted as the unit mounts it (unshare), the
# night killed at each of its fsync and rename calls in turn (strace).
# Usage: unit_undo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
unit=$src/doc/systemd/grmaint@.service
value() { sed -n "s/^$1=//p" "$unit"; }
case "$(value PrivateUsers)" in
  yes|true|on|1) echo "the unit sets PrivateUsers=: the game's group is lost"; exit 1 ;;
esac
# Skipped, not failed, where the machine cannot make the namespace or stop the program.
[ "$(id -u)" -eq 0 ] || { echo "SKIP: a mount namespace with its own /proc needs root"; exit 77; }
command -v unshare >/dev/null || { echo "SKIP: unshare is not installed"; exit 77; }
command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
options=
case "$(value ProtectProc)" in
  invisible|noaccess|ptraceable) options=hidepid=$(value ProtectProc) ;;
esac
[ "$(value ProcSubset)" != pid ] || options=${options:+$options,}subset=pid
unshare -m --propagation private sh -c "mount -t proc -o ${options:-defaults} proc /proc" 2>/dev/null ||
  { echo "SKIP: /proc cannot be mounted with ${options:-defaults} in a mount namespace here"; exit 77; }
echo "/proc as the unit has it: ${options:-defaults}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make-demo-game" "$work/before" >/dev/null
program=$build/grmaint
# The game files, without the logs, the lock, the undo data and temporary files.
game() { (cd "$1" && for f in *; do case $f in GRMAINT.*|*.TMP) ;; *) echo "== $f"; cat "$f" ;; esac; done); }
in_unit() {
  unshare -m --propagation private sh -c "mount -t proc -o ${options:-defaults} proc /proc && cd '$1' && $2"
}
checked=0
for call in fsync rename; do
  for when in 1 2 3 4 5 6 7 8; do
    rm -rf "$work/game" && cp -a "$work/before" "$work/game"
    status=0
    in_unit "$work/game" "strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$when '$program' >/dev/null 2>&1" || status=$?
    [ "$status" -ne 0 ] || continue  # the night ended before that call
    undo=0
    in_unit "$work/game" "'$program' --undo >'$work/undo.out' 2>'$work/undo.err'" || undo=$?
    if [ "$undo" -ne 0 ] && ! grep -q "holds no run\|no undo data" "$work/undo.err"; then
      echo "killed at $call $when: --undo ended with $undo"; cat "$work/undo.err"; exit 1
    fi
    [ "$(game "$work/game")" = "$(game "$work/before")" ] ||
      { echo "killed at $call $when: the game is not as before the night"; cat "$work/undo.err"; exit 1; }
    checked=$((checked + 1))
  done
done
[ "$checked" -gt 4 ] || { echo "only $checked nights were killed part-way"; exit 1; }
echo "$checked nights killed part-way taken back under the unit's /proc"
