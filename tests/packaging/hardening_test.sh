#!/usr/bin/env bash
# The programs are hardened the way Debian builds programs: PIE, full RELRO
# (relro + now), a stack protector and fortified C library calls, as their
# ELF files show them. A bare program built without any of it must fail every
# check, so that none of them passes by default.
# Usage: hardening_test.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift
command -v readelf >/dev/null || { echo "readelf is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the hardening features missing from an ELF file, one per line.
# fortify is only judged when the file calls a libc function that has a
# checked form, since only the checked form (__NAME_chk) shows in the ELF.
missing_features() {
  local file=$1 dynamic headers imports
  headers=$(readelf -hlW "$file")
  dynamic=$(readelf -dW "$file")
  imports=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
  grep -q 'Type: *DYN' <<<"$headers" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || echo pie
  grep -q 'GNU_RELRO' <<<"$headers" || echo relro
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || echo bindnow
  grep -qx '__stack_chk_fail' <<<"$imports" || echo stack-protector
  if ! grep -Eqx '__[a-z0-9_]+_chk' <<<"$imports" &&
     grep -Eqx 'mem(cpy|move|set)|str(n?cpy|n?cat)|v?s(n?)printf|p?read|fgets|realpath' <<<"$imports"; then
    echo "fortify?"
  fi
}

# A fixture with a fortifiable call: a text of a length known only at run
# time printed into a fixed array.
cat >"$work/fixture.cpp" <<'CPP'
#include <cstddef>
#include <cstdio>
int main(int argc, char** argv) {
  char name[16];
  std::snprintf(name, static_cast<std::size_t>(argc) * 40, "%s", argv[0]);
  std::fputs(name, stdout);
  return 0;
}
CPP

# The programs: everything shows in the ELF except fortification, which shows
# only where the compiler knows a buffer's size at a libc call.
for program in "$@"; do
  features=$(missing_features "$program")
  features=$(grep -v '^fortify?$' <<<"$features" || true)
  [ -z "$features" ] || { echo "$program lacks: $features"; exit 1; }
  echo "$program: PIE, RELRO, BIND_NOW, stack protector"
done

# Fortification, then, on the fixture built with the programs' own compile
# command (that of src/main.cpp in the build's compile database): its object
# must call the checked snprintf.
command=$(grep -o '"command": ".* -c [^ ]*/src/main.cpp"' "$build/compile_commands.json" |
          sed -e 's/^"command": "//' -e 's/"$//' -e 's/ -o [^ ]*/ -o fixture.o/' -e 's/ -c [^ ]*$/ -c fixture.cpp/')
[ -n "$command" ] || { echo "no compile command for src/main.cpp in $build"; exit 1; }
(cd "$work" && eval "$command -Wno-error")
readelf -sW "$work/fixture.o" | grep '__snprintf_chk' >/dev/null ||
  { echo "the programs' compile command does not fortify libc calls: $command"; exit 1; }
echo "compile command fortifies: __snprintf_chk"

# A bare build of the fixture with the same compiler fails every check.
compiler=${command%% *}
"$compiler" -O2 -U_FORTIFY_SOURCE -fno-stack-protector -fno-pie -no-pie -Wl,-z,norelro -Wl,-z,lazy \
  -w "$work/fixture.cpp" -o "$work/bare"
features=$(missing_features "$work/bare" | tr '\n' ' ')
[ "$features" = "pie relro bindnow stack-protector fortify? " ] ||
  { echo "a bare program passes checks it must fail; missing only: $features"; exit 1; }
echo "hardening ok"
