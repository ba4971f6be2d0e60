#!/usr/bin/env bash
# grmaint runs normally inside the service's limits, started as the unit
# starts it as far as this machine allows: as the instance's user (the
# instance is named after the user nobody), in the unit's working directory,
# with its umask, with the whole file system read-only but the directory of
# ReadWritePaths=, and with no network, a private /tmp and no privileges
# (bubblewrap). The first run ends normally, the second is refused with the
# status the unit counts as a success.
# Usage: unit_run_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
# Skipped, not failed, where the machine cannot start a program as another user.
[ "$(id -u)" -eq 0 ] || { echo "SKIP: starting the program as the unit's user needs root"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
user=nobody
id "$user" >/dev/null 2>&1 || { echo "SKIP: no user $user"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# The unit's settings for the instance, with /srv and the program inside the
# scratch directory (which the user can reach wherever the build is).
mkdir "$work/bin"
cp "$build/grmaint" "$work/bin/"
sed -e "s|%i|$user|g" -e "s|/srv/|$work/srv/|g" -e "s|/usr/bin/grmaint|$work/bin/grmaint|" \
    "$src/doc/systemd/grmaint@.service" >"$work/unit"
value() { sed -n "s/^$1=//p" "$work/unit"; }
directory=$(value WorkingDirectory) writable=$(value ReadWritePaths) umask=$(value UMask)
program=$(value ExecStart) unit_user=$(value User)
[ "$unit_user" = "$user" ] || { echo "the unit's user is $unit_user"; exit 1; }

mkdir -p "$work/srv"
chmod 755 "$work/srv"
"$build/make-demo-game" "$directory" >/dev/null
chown -R "$user:$(id -gn "$user")" "$directory"

as_unit=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups --no-new-privs --inh-caps=-all
         sh -c "umask $umask && cd \"$directory\" && exec $program")
if command -v bwrap >/dev/null &&
   bwrap --ro-bind / / --dev /dev true 2>/dev/null; then
  # The scratch directory may be below the private /tmp: its way down is
  # made again there, open to the user.
  sandbox=(--ro-bind / / --dev /dev --proc /proc --tmpfs /tmp)
  path=
  IFS=/ read -r -a parts <<<"$(dirname "${writable#/}")"
  for part in "${parts[@]}"; do
    path=$path/$part
    [[ "$path" != /tmp/* ]] || sandbox+=(--perms 0755 --dir "$path")
  done
  sandbox+=(--ro-bind "$work/bin" "$work/bin" --bind "$writable" "$writable")
  run() { bwrap "${sandbox[@]}" --unshare-net --unshare-ipc --unshare-pid --die-with-parent -- "${as_unit[@]}"; }
  echo "read-only root, private /tmp, no network (bubblewrap)"
else
  run() { "${as_unit[@]}"; }
  echo "bubblewrap cannot run here: the file system stays writable for the run"
fi

status=0
run >"$work/first.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "first run: exit $status"; cat "$work/first.out"; exit 1; }
grep -q 'Files Updated for [0-9-]*$' "$work/first.out" || { echo "no closing message"; cat "$work/first.out"; exit 1; }
# The roster is a new file: the user's, and nobody else's under UMask=0007.
[ "$(stat -c %U "$directory/SHIPS.GRD")" = "$user" ] || { echo "SHIPS.GRD is not $user's"; exit 1; }
[ "$(( 0$(stat -c %a "$directory/SHIPS.GRD") & 07 ))" -eq 0 ] || { echo "SHIPS.GRD is open to others"; exit 1; }
status=0
run >"$work/second.out" 2>&1 || status=$?
[ "$status" -eq "$(value SuccessExitStatus)" ] || { echo "second run: exit $status"; cat "$work/second.out"; exit 1; }
[ ! -e "$directory/GRMAINT.ERR" ] || { echo "the runs logged a failure:"; cat "$directory/GRMAINT.ERR"; exit 1; }
echo "unit run ok"
