#!/usr/bin/env bash
# scripts/test's stages with cmake and ctest standing in (they say what they
# were asked and fail where the case says): a heading per stage, each stage's time, and a
# summary at the end; a stage that fails stops the run with the summary so
# far, the failed stage last, and status 1.
# Usage: test_script_test.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "FAIL: $*"; fail=1; }
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$src/scripts/test" "$work/tree/scripts/test"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/ensure-tools"
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
echo "cmake $*"
case " $* " in *" $FAIL_PRESET "*) exit 1 ;; esac
exit 0
FAKE
sed 's/^echo "cmake /echo "ctest /' "$work/bin/cmake" >"$work/bin/ctest"
chmod +x "$work/tree/scripts/test" "$work/tree/scripts/ensure-tools" "$work/bin/cmake" "$work/bin/ctest"
stages=("Windows build (mingw-w64)" "arm64 build" "build" "tests" "Windows under wine"
        "arm64 under qemu" "packaging" "sanitizers: build and tests")
heading_re() { printf '^===== %s$' "$(sed 's/[][().*^$]/\\&/g' <<<"$1")"; }
time_re() { printf '^%s +[0-9]+s$' "$(sed 's/[][().*^$]/\\&/g' <<<"$1")"; }

status=0
PATH=$work/bin:$PATH FAIL_PRESET=none "$work/tree/scripts/test" >"$work/all" 2>&1 || status=$?
[ "$status" -eq 0 ] || problem "every stage passing: status $status"
for stage in "${stages[@]}"; do
  grep -qE "$(heading_re "$stage")" "$work/all" || problem "no heading for '$stage'"
  grep -qE "^===== $(sed 's/[][().*^$]/\\&/g' <<<"$stage"): [0-9]+s$" "$work/all" || problem "no time after '$stage'"
done
summary=$(sed -n '/^===== summary$/,$p' "$work/all")
[ "$(grep -v '^all tests' <<<"$summary" | grep -cE ' [0-9]+s$')" -eq "${#stages[@]}" ] || problem "the summary does not time each stage: $summary"
for stage in "${stages[@]}"; do
  grep -qE "$(time_re "$stage")" <<<"$summary" || problem "the summary lacks '$stage'"
done
grep -qE '^all tests passed in both configurations in [0-9]+s$' "$work/all" || problem "no closing line"

# The sanitizer workflow fails: the summary has the stages before it and it.
status=0
PATH=$work/bin:$PATH FAIL_PRESET=sanitize "$work/tree/scripts/test" >"$work/failed" 2>&1 || status=$?
[ "$status" -eq 1 ] || problem "a failing stage: status $status"
summary=$(sed -n '/^===== summary$/,$p' "$work/failed")
grep -qE '^sanitizers: build and tests +failed after [0-9]+s$' <<<"$(tail -n 1 <<<"$summary")" ||
  problem "the summary does not end with the failed stage: $summary"
[ "$(grep -c . <<<"$summary")" -eq "$((${#stages[@]} + 1))" ] || problem "the summary of a failed run: $summary"
! grep -q '^all tests passed' "$work/failed" || problem "a failed run says all passed"
[ "$fail" -ne 0 ] || echo "test script ok"
exit "$fail"
