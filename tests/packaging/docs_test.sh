#!/usr/bin/env bash
# The documentation matches the programs, each part in its one place.
# The man pages are the reference: every option the programs' --help gives,
# one exit status table (the same in both, the contract below), grmaint
# --undo's statuses, every failure code of the sources, the failure's second
# line, what a second run changes, where the install puts the units, and
# every JSON member grreport writes. The README is a front page: the two
# set-up commands first, each under its one-line sentence, starting and
# scheduling a game (a new game made as its user before the timer is
# enabled; Windows' Task Scheduler), links to the man pages and the
# operator's page, none of the reference, and the report order the layer
# lint holds. The operator's page covers a game's nights, not the build.
# Usage: docs_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
# A man page's source as plain words: no hyphen escapes, no font changes.
plain() { sed 's/\\-/-/g; s/\\f[BIRP]//g; s/\\(em/-/g' "$src/doc/$1"; }
# Section $2 of man page $1, up to the next section.
section() { plain "$1" | sed -n "/^\.SH \"\?$2\"\?\$/,/^\.SH /p" | sed '$d'; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
row=$(grep '^| `cmake --install' "$src/README.md")
for file in $(cd "$work/prefix" && find bin share/man -type f | sort); do
  [[ $row == *"\`$file\`"* ]] || problem "README's install row lacks $file"
done

## The man pages.

# Every option of each program's --help, in its page's OPTIONS.
for program in grmaint grreport; do
  options=$(section "$program.1" OPTIONS)
  for option in $("$build/$program" --help | grep -oE '(^|[ [])--?[a-zA-Z][-a-z]*' | tr -d ' [' | sort -u); do
    grep -Eq -- "(^|[ \"])$option(,| |\"|$)" <<<"$options" || problem "$program.1 OPTIONS lacks $option"
  done
  grep -qF "$program: unknown option '--frob'; try '$program --help'" <<<"$(plain "$program.1")" ||
    problem "$program.1 does not give the bad-usage line"
done
grep -q 'YYYY-MM-DD' <<<"$(section grreport.1 OPTIONS)" || problem "grreport.1 does not take an ISO date for --date"
grep -q 'no longer meets' <<<"$(section grreport.1 OPTIONS | tr '\n' ' ')" ||
  problem "grreport.1 does not say a failure tonight's run no longer meets is no finding"

# The exit status table: rows of the status and its four columns, T{ T}
# blocks joined, as both pages give it.
table() {
  section "$1" 'EXIT STATUS' | sed -n '/^\.TS$/,/^\.TE$/p' | sed '1,3d;$d' | grep -vx '_' |
    perl -0pe 's/T\{\n//g; s/\nT\}//g; s/(^|\t)\.B /$1/mg; s/\t+$//mg'
}
expected=$(cat <<'EOF'
status	grmaint	grmaint -n	grreport	grreport --check
0	done (or wiped)	would end normally, no warning	report written	nothing found
1	failed through the error trap	the preview could not be made	the report could not be made	the check could not be made
2	refused: already run today	would be refused		warnings only: tonight ends normally
3	not a game directory	not a game directory	not a game directory	not a game directory
4		would fail through the error trap		errors: tonight fails, or a file it needs is unusable
5		would end normally with a warning (a wipe, a mass removal, a suspect clock, low space)
64	bad usage	bad usage	bad usage	bad usage
EOF
)
for page in grmaint.1 grreport.1; do
  got=$(table "$page")
  [ "$got" = "$expected" ] || { problem "$page's exit status table is not the contract:"; diff <(echo "$expected") <(echo "$got") || true; }
done
undo=$(section grmaint.1 'EXIT STATUS' | sed -n '/^\.B grmaint --undo$/,$p')
for status in 0 1 2 3 64; do
  grep -qx "\.B $status" <<<"$undo" || problem "grmaint.1 lacks grmaint --undo's status $status"
done

# Every failure code of the sources, with its entry in grmaint(1).
diagnostics=$(section grmaint.1 DIAGNOSTICS)
codes=$(sed -n '/^enum class FailureCode/,/^};/s/.* = \([0-9]*\),.*/\1/p' "$src/src/platform/failure.h")
[ "$(wc -w <<<"$codes")" -ge 7 ] || problem "failure.h gives the codes: $codes"
for code in $codes; do
  grep -A1 '^\.TP$' <<<"$diagnostics" | grep -x "\.B $code" >/dev/null || problem "grmaint.1 lacks failure code $code"
done
grep -q 'in /srv/[a-z]*: fix it, then remove DATE.GRD and start grmaint again' <<<"$diagnostics" ||
  problem "grmaint.1 DIAGNOSTICS lacks the line after a failure"

# Running again: after a failure, the undo first and its fallback, as the
# failure's next step says; after a good night it is no repeat, and the undo
# is the way back.
again=$(section grmaint.1 'RUNNING AGAIN AFTER A FAILURE')
for phrase in 'take this night back with' 'if the undo refuses (the game changed since)' \
              'grreport --check' '--as'; do
  grep -qF -- "$phrase" <<<"$(tr '\n' ' ' <<<"$again" | sed -E 's/ \.(B|BR|I|IR) / /g')" ||
    problem "grmaint.1 RUNNING AGAIN lacks '$phrase'"
done
grep -qF 'take this night back with grmaint --undo, fix the cause, start grmaint again; if the undo refuses (the game changed since), fix the cause, remove DATE.GRD and start grmaint again' <<<"$diagnostics" ||
  problem "grmaint.1 DIAGNOSTICS lacks the next step of a night with undo data"
grep -qF 'grmaint: the cause and its fix: grreport --check' <<<"$diagnostics" ||
  problem "grmaint.1 DIAGNOSTICS lacks the check line after a failure"
# The options: the informing ones change nothing, --undo does.
! grep -q 'options only inform' <<<"$(section grmaint.1 DESCRIPTION | tr '\n' ' ')" ||
  problem "grmaint.1 DESCRIPTION says every option only informs"
# The examples run the game's commands as its user, as the operator's page does.
examples=$(section grmaint.1 EXAMPLES | grep -E '(^| )grmaint( |$)' | grep -v '^\.' | grep -v '^5 4 ' || true)
while IFS= read -r line; do
  [ -z "$line" ] || [[ $line == *'runuser -u gullwind -- grmaint'* ]] || problem "grmaint.1 EXAMPLES runs grmaint as root: $line"
done <<<"$examples"
for phrase in 'remove' 'second run' 'does not repeat the day the same way' 'Unknown' 'grmaint --undo'; do
  grep -qF "$phrase" <<<"$again" || problem "grmaint.1 RUNNING AGAIN lacks '$phrase'"
done
! grep -q 'repeats the day the same way' "$src/README.md" "$src/doc/"* || problem "a page says a second run repeats the day"

# The units where the install puts them, and nothing says they are examples.
for unit in $(cd "$work/prefix" && find lib/systemd -type f | sort); do
  grep -qF "/usr/$unit" <<<"$(plain grmaint.1)" || problem "grmaint.1 does not name /usr/$unit"
done
! grep -Eq 'examples.*(service|timer|units)|(service|timer|units).*share/doc/grmaint/examples' <<<"$(plain grmaint.1)" ||
  problem "grmaint.1 places the units among the examples"

# Every JSON member grreport writes, in grreport(1)'s schema (NAME_iso and
# NAME_total as the schema gives them, by NAME): a demo game after a night,
# then with tonight's run failing and an error in its log.
game=$work/game
"$build/make-demo-game" "$game" --ordinary >/dev/null
(cd "$game" && "$build/grmaint" >/dev/null) || problem "the demo night failed"
"$build/grreport" --json "$game" >"$work/json" || true
rm "$game/DATE.GRD" "$game/GREEF.GRD"
mkdir "$game/GREEF.GRD"
(cd "$game" && "$build/grmaint" >/dev/null 2>&1) && problem "the night without GREEF.GRD did not fail"
rm "$game/DATE.GRD"
"$build/grreport" --json "$game" >>"$work/json" || true
"$build/grreport" --check --json "$game" >>"$work/json" || true
schema=$(section grreport.1 'JSON SCHEMA')
for member in $(grep -oE '"[a-z_]+":' "$work/json" | tr -d '":' | sed -E 's/_(iso|total)$//' | sort -u); do
  grep -Eq "(^|[ {(])$member([ ,;:}).]|$)" <<<"$schema" || problem "grreport.1 JSON SCHEMA lacks $member"
done
grep -q '"code_meaning":' "$work/json" || problem "the failing game's JSON has no failure"

grep -A4 '^\.SH SEE ALSO' "$src/doc/grmaint.1" | grep '^\.BR grreport (1)' >/dev/null ||
  problem "grmaint(1) does not name grreport(1) under SEE ALSO"
! grep -n '1991' "$src/doc/grmaint.1" "$src/doc/grreport.1" || problem "a man page still dates 1991"

## The README, a front page.

readme=$src/README.md
# The two set-up commands first: each alone in its code block, right under a
# sentence of one line, before any other code block.
first_blocks=$(awk '/^    / && prev == "" { print NR ": " $0 } { prev = $0 }' "$readme" | head -2)
[ "$(cut -d' ' -f2- <<<"$first_blocks" | tr -d ' ')" = "$(printf 'scripts/demo\nscripts/test')" ] ||
  problem "README's first code blocks are not scripts/demo and scripts/test: $first_blocks"
for command in scripts/demo scripts/test; do
  at=$(grep -nx "    $command" "$readme" | head -1 | cut -d: -f1)
  [ -n "$at" ] && [ "$at" -le 40 ] || { problem "README gives $command after line 40"; continue; }
  sentence=$(sed -n "$((at - 2))p" "$readme") before=$(sed -n "$((at - 3))p" "$readme")
  after=$(sed -n "$((at + 1))p" "$readme")
  [[ $sentence == *: && -z $before && -z $(sed -n "$((at - 1))p" "$readme") && -z $after ]] ||
    problem "README's $command is not alone under a one-line sentence"
done
for link in doc/grmaint.1 doc/grreport.1 doc/operating.md; do
  grep -qF "]($link)" "$readme" || problem "README does not link $link"
done
# None of the reference: no schema, statuses, codes, labels, files or options.
for reference in '| member | value |' '| status |' '| code | meaning |' 'LABEL is the step' '| file | role |' \
                 '| option | what it does |' '## JSON schema' '## Exit statuses' '## Diagnostics' '## Files' \
                 '## Command line' '## Failure codes'; do
  ! grep -qiF -- "$reference" "$readme" || problem "README repeats the reference: $reference"
done
grep -q 'grreport.exe' "$readme" || problem "README does not name grreport.exe"
grep -q 'GRMAINT_TESTS=OFF' "$readme" || problem "README does not give the programs-only build"
scheduling=$(sed -n '/^## Scheduling/,/^## [^S]/p' "$readme")
line_of() { { grep -n "$1" <<<"$scheduling" || true; } | head -1 | cut -d: -f1; }
made=$(line_of 'runuser -u .* -- touch .*SAILORS\.GRD')
enabled=$(line_of 'systemctl enable')
[[ -n $made && -n $enabled && $made -lt $enabled ]] ||
  problem "README's Scheduling does not make the game before enabling the timer"
# A system user's crontab is root's to edit; cron's mail and systemd's
# failure reach someone.
for phrase in 'crontab -u gullwind -e' '/etc/cron.d' 'MAILTO=' 'OnFailure=' 'journalctl -u' '| mail '; do
  grep -qF -- "$phrase" <<<"$scheduling" || problem "README's Scheduling lacks '$phrase'"
done
grep -qx '    MAILTO=[^ ]*@[^ ]*' <<<"$scheduling" || problem "README's example crontab sets no MAILTO"
! grep -qE 'crontab -e( |$)' "$readme" "$src/doc/operating.md" || problem "a page has a system user run crontab -e"

# Windows: Task Scheduler from cmd and PowerShell, a trace of every failure
# outside the game's files, the account and its directory, every exit
# status, the programs' --help as the reference, and the recovery.
windows=$(sed -n '/^## Windows/,/^## [^W]/p' "$readme")
schtasks=$(grep -E '^    schtasks /Create ' <<<"$windows" || true)
[ "$(wc -l <<<"$schtasks")" -eq 1 ] && [[ $schtasks == *'/SC DAILY'* ]] ||
  problem "README's Windows part has no one-line schtasks example"
! grep -q '\^$' <<<"$windows" || problem "README's Windows part continues a line with ^"
# The schtasks line as cmd splits it: /TR takes one quoted command.
tr_value=$(sed -n 's/.* \/TR "\([^"]*\)"$/\1/p' <<<"$schtasks")
[[ -n $tr_value && $tr_value == *'grmaint.exe -C '* ]] || problem "schtasks' /TR is not one quoted grmaint.exe -C command: $schtasks"
redirect=$(grep -oE '2>>?[^ "'"'"']+' <<<"$tr_value" || true)
[[ -n $redirect && $redirect != *.GRD && $redirect != *GRMAINT* && $redirect != *'\Games\Gullwind\'* ]] ||
  problem "the task's standard error does not go to a file outside the game: '$redirect'"
for phrase in 'Register-ScheduledTask' '-StartWhenAvailable' 'New-LocalUser' 'icacls' 'SAILORS.GRD' \
              'grmaint.exe --help' 'grreport.exe --help' 'reference' '--undo' 'del ' 'Remove-Item' \
              '0x0' '0x1' '0x2' '0x3' '0x40'; do
  grep -qF -- "$phrase" <<<"$windows" || problem "README's Windows part lacks '$phrase'"
done
grep -E '^    \$action = New-ScheduledTaskAction ' <<<"$windows" | grep -qF -- "'/c ${tr_value#cmd /c }'" ||
  problem "the PowerShell task's action is not the schtasks one"

# One game user throughout.
users=$(cat "$readme" "$src/doc/operating.md" "$src/doc/grmaint.1" | sed 's/\\-/-/g' |
  grep -oE '(runuser -u|--as|crontab -u|adduser .*--home /srv/[a-z]+) [a-z]+' | awk '{print $NF}' | sort -u)
[ "$users" = gullwind ] || problem "the pages name more than one game user: $(echo $users)"

# The README's package lines, as written, on a fresh clone: the package is
# built and unpacked into a scratch tree in place of the apt install.
package=$(sed -n '/^<!-- package lines -->$/,/^<!-- end of package lines -->$/p' "$readme" | sed '1,2d;$d' | sed '$d')
grep -q '^cmake --preset programs' <<<"$package" && grep -q 'cpack' <<<"$package" &&
  grep -q '^apt install \./' <<<"$package" || problem "README's package lines: $package"
if [ -d "$src/.git" ] || [ -f "$src/.git" ]; then
  git clone -q "$src" "$work/clone"
  script=$(sed -E 's|^apt install (\./[^ ]*)$|dpkg-deb -x \1 "$1"|' <<<"$package")
  (cd "$work/clone" && bash -euo pipefail -c "$script" bash "$work/unpacked") >"$work/package.log" 2>&1 ||
    { problem "README's package lines failed on a fresh clone:"; tail -20 "$work/package.log"; }
  [ -x "$work/unpacked/usr/bin/grmaint" ] && [ -x "$work/unpacked/usr/bin/grreport" ] ||
    problem "README's package holds no programs"
fi
# The Layout quotes the order of the report's files that the layer lint checks.
script_order=$(sed -n 's/^report_order="\(.*\)"$/\1/p' "$src/scripts/lint-layers")
readme_order=$(sed -n 's/^report order: `\(.*\)`$/\1/p' "$readme")
[[ -n $script_order && $script_order == "$readme_order" ]] ||
  problem "README's report order '$readme_order' is not lint-layers' '$script_order'"

## A new game is made as its user, in every page that starts one.

for page in README.md doc/grmaint.1 doc/operating.md; do
  sed 's/\\-/-/g; s/\\f[BIR]//g' "$src/$page" | grep -E 'runuser -u [a-z]+ -- touch [^ ]*SAILORS\.GRD' >/dev/null ||
    problem "$page does not make a new game's SAILORS.GRD as the game's user"
done

## The operator's page: the nights of a game, none of the developers' matter.

operating=$src/doc/operating.md
for phrase in 'systemctl enable' 'crontab -u gullwind -e' 'MAILTO=' 'OnFailure=' 'grreport --check' 'rm DATE.GRD' \
              'grmaint --undo' 'man grmaint' 'take this night back with grmaint --undo, fix the cause' \
              'grmaint: the cause and its fix: grreport --check' 'grmaint -C /srv/gullwind'; do
  grep -qF -- "$phrase" "$operating" || problem "operating.md lacks '$phrase'"
done
for developer in '## Layout' 'scripts/' 'cmake' 'src/'; do
  ! grep -qF -- "$developer" "$operating" || problem "operating.md speaks of $developer"
done
exit "$fail"
