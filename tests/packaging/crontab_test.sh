#!/usr/bin/env bash
# Runs the example crontab's very line, as cron would (sh -c, both output
# streams captured as the mail), with the game directory and the program
# put in, and checks what would be mailed: nothing for an ordinary and a
# refused run, the diagnostics line, the next step and the check for a
# failure, and for a wipe, which the line refuses as dangerous, the reason
# and the next step, the game left as it was. The mail goes to the operator
# named by MAILTO.
set -euo pipefail
src=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -qx 'MAILTO=[^ ]*@[^ ]*' "$src/doc/examples/crontab" || { echo "no MAILTO in the example crontab"; exit 1; }
lines=$(grep -v -e '^#' -e '^[[:space:]]*$' -e '^MAILTO=' "$src/doc/examples/crontab")
[ "$(printf '%s\n' "$lines" | wc -l)" -eq 1 ] || { echo "expected one crontab line"; exit 1; }
# The command is what follows the five time fields.
command=$(printf '%s\n' "$lines" | sed -E 's/^([^ ]+ +){5}//')

# Runs the line on game directory $1; the mail goes to $2.
cron_run() {
  local line
  line=${command//\/srv\/gullwind/$1}
  line=${line//\/usr\/bin\/grmaint/$program}
  (cd "$work" && sh -c "$line" >"$2" 2>&1) || true
}

record() { printf '%-29s%-29s%-10s' "$1" "$1 of the reef" "$2"; }

fail=0
expect_mail() {  # expect_mail what empty|some mail-file
  if [ "$2" = empty ] && [ -s "$3" ]; then
    echo "FAIL: $1 mailed:"; cat "$3"; fail=1
  elif [ "$2" = some ] && [ ! -s "$3" ]; then
    echo "FAIL: $1 mailed nothing"; fail=1
  else
    echo "ok: $1 ($2 mail)"
  fi
}

mkdir "$work/normal"
printf 'NO\r\n06-01-1991\r\n' >"$work/normal/GRMAINT.CFG"
record Ann 12-31-2999 >"$work/normal/SAILORS.GRD"
cron_run "$work/normal" "$work/mail.normal"
expect_mail "an ordinary run" empty "$work/mail.normal"
[ -f "$work/normal/DATE.GRD" ] || { echo "FAIL: the ordinary run did not run"; fail=1; }
cron_run "$work/normal" "$work/mail.refused"
expect_mail "a refused run" empty "$work/mail.refused"

mkdir "$work/failing"
printf '30\r\n1-1\r\n' >"$work/failing/GRMAINT.CFG"
record Ann 12-31-2999 >"$work/failing/SAILORS.GRD"
cron_run "$work/failing" "$work/mail.failed"
expect_mail "a failed run" some "$work/mail.failed"
grep -q '^grmaint: error 6 ' "$work/mail.failed" || { echo "FAIL: no diagnostics line"; fail=1; }
next=$(grep -A2 '^grmaint: error 6 ' "$work/mail.failed" | tail -n 2)
expected="grmaint: in $work/failing: take this night back with grmaint --undo, fix the cause, start grmaint again; if the undo refuses (the game changed since), fix the cause, remove DATE.GRD and start grmaint again
grmaint: the cause and its fix: grreport --check $work/failing"
[ "$next" = "$expected" ] ||
  { echo "FAIL: no next step and check under the diagnostics line: $next"; fail=1; }

# The mail's check, pasted into sh as it stands, reaches the game and finds
# its failure (status 2: the night would be refused, the failure is a
# warning), whatever the game's directory is called.
odd="$work/it's a \$(game) & \`x\`; *"
mkdir "$odd"
cp "$work/failing/GRMAINT.CFG" "$work/failing/SAILORS.GRD" "$odd/"
(cd "$work" && "$program" -C "$odd" >/dev/null 2>"$work/mail.odd") || true
check=$(sed -n 's/^grmaint: the cause and its fix: //p' "$work/mail.odd")
status=0
(cd "$work" && PATH="$(dirname "$program"):$PATH" sh -c "$check" >"$work/check.odd" 2>&1) || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: the mail's check '$check' in sh: status $status"; cat "$work/check.odd"; fail=1; }

mkdir "$work/wiped"
printf 'NO\r\n' >"$work/wiped/GRMAINT.CFG"
record Gone 01-01-1990 >"$work/wiped/SAILORS.GRD"
cron_run "$work/wiped" "$work/mail.wiped"
expect_mail "a wipe" some "$work/mail.wiped"
grep -q '^grmaint: refused (wipe): ' "$work/mail.wiped" || { echo "FAIL: no refusal of the wipe"; fail=1; }
[ "$(tail -n 1 "$work/mail.wiped")" = "grmaint: in $work/wiped: review with grreport; run grmaint by hand to do this night, or fix the clock" ] ||
  { echo "FAIL: no next step after the refusal"; fail=1; }
[ -f "$work/wiped/SAILORS.GRD" ] && [ ! -e "$work/wiped/DATE.GRD" ] || { echo "FAIL: the refused wipe changed the game"; fail=1; }

# The optional line that writes the operator's page after the night, turned
# on: the night runs, the page is written where it says, nothing is mailed;
# a page pointed into the game is refused, and that is mailed.
optional=$(grep -E '^#[0-9]+ [0-9]+ .*grreport --html' "$src/doc/examples/crontab" | sed 's/^#//')
[ -n "$optional" ] || { echo "FAIL: no optional page line"; fail=1; }
page_run() {  # page_run GAME PAGE_DIR MAIL
  local line
  line=$(printf '%s\n' "$optional" | sed -E 's/^([^ ]+ +){5}//')
  line=${line//\/srv\/gullwind/$1}
  line=${line//\/usr\/bin\/grmaint/$program}
  line=${line//\/usr\/bin\/grreport/$(dirname "$program")/grreport}
  line=${line//\/var\/www\/reef/$2}
  (cd "$work" && sh -c "$line" >"$3" 2>&1) || true
}
mkdir "$work/paged" "$work/www"
printf 'NO\r\n06-01-1991\r\n' >"$work/paged/GRMAINT.CFG"
record Ann 12-31-2999 >"$work/paged/SAILORS.GRD"
page_run "$work/paged" "$work/www" "$work/mail.page"
expect_mail "a night and its page" empty "$work/mail.page"
[ -f "$work/paged/DATE.GRD" ] || { echo "FAIL: the night before the page did not run"; fail=1; }
head -c 15 "$work/www/index.html" 2>/dev/null | grep -qx '<!DOCTYPE html>' ||
  { echo "FAIL: no page written"; fail=1; }
page_run "$work/paged" "$work/paged" "$work/mail.inside"
expect_mail "a page pointed into the game" some "$work/mail.inside"
[ ! -e "$work/paged/index.html" ] || { echo "FAIL: a page was written into the game"; fail=1; }

exit "$fail"
