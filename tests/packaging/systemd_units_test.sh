#!/usr/bin/env bash
# The shipped template units pass systemd-analyze verify, the service rates
# 2.0 or lower in systemd-analyze security (the rating the documents give),
# and the unit's own settings agree:
# the directory it runs in is the one it may write and whose mounts it needs,
# the user follows the instance name, a refused run is a success, and a start
# outlasts the 10 minutes a run may wait for another run's lock.
# Usage: systemd_units_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
src=$1 program=$2
# Skipped, not failed, where scripts/ensure-tools could not install systemd.
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
service=$src/doc/systemd/grmaint@.service
for unit in grmaint@.service grmaint@.timer; do
  sed -e "s|/usr/bin/grmaint|$program|" -e "s|/srv/%i|$work/%i|g" "$src/doc/systemd/$unit" >"$work/$unit"
done
mkdir "$work/game"
(cd "$work" && systemd-analyze verify --man=no grmaint@game.service grmaint@game.timer)

rating=$(cd "$work" && systemd-analyze security --offline=true --no-pager grmaint@game.service 2>&1 |
         sed -n 's/^→ Overall exposure level for grmaint@game.service: //p')
echo "systemd-analyze security: $rating"
awk -v r="${rating%% *}" 'BEGIN { exit !(r != "" && r + 0 <= 2.0) }' ||
  { echo "the service rates above 2.0"; exit 1; }
# The documents give the rating this systemd-analyze gives.
for page in README.md doc/grmaint.1 doc/operating.md; do
  grep -q "rates it ${rating%% *}," "$src/$page" || { echo "$page does not give the rating ${rating%% *}"; exit 1; }
done

value() { sed -n "s/^$1=//p" "$service"; }
[ "$(value WorkingDirectory)" = /srv/%i ] || { echo "WorkingDirectory is not /srv/%i"; exit 1; }
[ "$(value ReadWritePaths)" = "$(value WorkingDirectory)" ] || { echo "ReadWritePaths is not the game directory alone"; exit 1; }
[ "$(value RequiresMountsFor)" = "$(value WorkingDirectory)" ] || { echo "RequiresMountsFor is not the game directory"; exit 1; }
[ "$(value User)" = %i ] || { echo "User is not the instance name"; exit 1; }
[ "$(value SuccessExitStatus)" = 2 ] || { echo "a refused run (exit 2) is a failure"; exit 1; }
timeout=$(value TimeoutStartSec)
[[ "$timeout" =~ ^([0-9]+)min$ ]] && [ "${BASH_REMATCH[1]}" -gt 10 ] ||
  { echo "TimeoutStartSec=$timeout does not outlast a 10 minute lock wait"; exit 1; }
grep -q '^#OnFailure=' "$service" || { echo "no OnFailure= example"; exit 1; }
# The page's drop-in: the page written after the night into the one
# directory it lets the unit write besides the game, outside the game.
page=$src/doc/examples/page.conf
post=$(sed -n 's/^ExecStartPost=//p' "$page") extra=$(sed -n 's/^ReadWritePaths=//p' "$page")
[[ $post == "/usr/bin/grreport --html -o $extra/"* ]] ||
  { echo "page.conf does not write its page into its ReadWritePaths= ($post; $extra)"; exit 1; }
[[ $extra != /srv/* ]] || { echo "page.conf's page lies in a game directory"; exit 1; }
grep -q 'examples/page.conf' "$service" || { echo "the service does not point to page.conf"; exit 1; }

# The failure mail of the README and the operator's page: its one-line unit,
# as written there, verifies beside the service with the OnFailure= line on.
for page in README.md doc/operating.md; do
  awk '/grmaint-mail@\.service`:$/ { on = 1; next } on && /^    / { sub(/^    /, ""); print; next } on && NF { exit }' \
    "$src/$page" >"$work/grmaint-mail@.service"
  grep -q '^ExecStart=/bin/sh -c .*journalctl -u %i .*| mail ' "$work/grmaint-mail@.service" ||
    { echo "$page gives no one-line failure mail unit"; exit 1; }
  grep -oE '`OnFailure=[^`]+`' "$src/$page" | tr -d '`' | head -1 >"$work/on-failure"
  [ "$(cat "$work/on-failure")" = "$(sed -n 's/^#\(OnFailure=\)/\1/p' "$service")" ] ||
    { echo "$page names another OnFailure= unit than the service's comment"; exit 1; }
  mkdir -p "$work/mailing"
  sed -e "s|^#OnFailure=|OnFailure=|" "$work/grmaint@.service" >"$work/mailing/grmaint@.service"
  cp "$work/grmaint-mail@.service" "$work/mailing/"
  (cd "$work/mailing" && systemd-analyze verify --man=no grmaint@game.service grmaint-mail@grmaint@game.service.service) ||
    { echo "$page's failure mail unit does not verify"; exit 1; }
done
grep -q '^Persistent=true$' "$src/doc/systemd/grmaint@.timer" || { echo "the timer does not catch up"; exit 1; }

# Every system call of a run as the game's user is one the service's filter
# lets through: the filter's lines applied in order, from the allow list of
# the first (a denied call fails with EPERM, which the run may take quietly,
# as a denied fchown once cost every rewritten file its group's access).
# (Not for a sanitizer build, whose runtime makes calls of its own and
# cannot run under ptrace.)
if ldd "$program" 2>/dev/null | grep 'libasan\|libubsan' >/dev/null; then
  echo "the system calls of a sanitizer build are not checked against the filter"
elif command -v strace >/dev/null && [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  members() {
    case $1 in
      @*) systemd-analyze syscall-filter --no-pager "$1" | tail -n +2 |
            sed -e 's/^ *//' -e '/^#/d' -e '/^$/d' | while read -r item; do members "$item"; done ;;
      *) echo "$1" ;;
    esac
  }
  declare -A allowed=()
  first=yes
  while read -r rule; do
    deny=no
    if [[ $rule == "~"* ]]; then deny=yes rule=${rule#"~"}; fi
    [ "$first" = no ] || [ "$deny" = no ] || { echo "the first SystemCallFilter= is no allow list"; exit 1; }
    first=no
    for item in $rule; do
      for name in $(members "$item"); do
        if [ "$deny" = yes ]; then unset "allowed[$name]"; else allowed[$name]=1; fi
      done
    done
  done < <(sed -n 's/^SystemCallFilter=//p' "$service")
  game=$work/filtered
  "$(dirname "$program")/make-demo-game" "$game" >/dev/null
  chmod -R g+w "$game"
  chown -R nobody:"$(id -gn nobody)" "$game"
  (cd "$game" && strace -f -qq -o "$work/trace" setpriv --reuid=nobody --regid="$(id -g nobody)" \
      --clear-groups "$program" >/dev/null)
  # The calls after the program's own start (setpriv's come before its execve).
  missing=$(sed -n "\|execve(\"$program\"|,\$p" "$work/trace" | sed -E 's/^[0-9]+ +//; s/\(.*//' |
            grep -E '^[a-z_0-9]+$' | sort -u | while read -r name; do
              [ -n "${allowed[$name]:-}" ] || echo "$name"
            done)
  [ -z "$missing" ] || { echo "the service's filter denies: $missing"; exit 1; }
  echo "every system call of a run passes the service's filter"
else
  echo "the system calls of a run are not checked against the filter (needs strace and root)"
fi
echo "units ok"
