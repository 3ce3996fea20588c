#!/usr/bin/env bash
# Checks a plug-in DLL with objdump -p: the PE machine, the exported names
# (exactly the names of the module-definition file, all plain: no leading
# underscore, no @N), the names that must be there, and that it imports
# system DLLs only (C and C++ runtimes linked in).
# Usage: check-exports.sh <dll> <i686|x86_64> <module-definition file> <required name>...
set -euo pipefail

dll=${1:?usage: check-exports.sh DLL ARCH DEF_FILE NAME...}
arch=${2:?}
def=${3:?}
shift 3

case "$arch" in
  i686) objdump=i686-w64-mingw32-objdump; format=pei-i386 ;;
  x86_64) objdump=x86_64-w64-mingw32-objdump; format=pei-x86-64 ;;
  *) echo "FAIL: unknown architecture $arch"; exit 1 ;;
esac
if [ ! -f "$dll" ]; then
  echo "FAIL: $dll is missing: build the matching preset first (cmake --preset win32/win64 && cmake --build --preset ...)"
  exit 1
fi
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump not found: run scripts/bootstrap.sh"; exit 1; }

if ! dump=$("$objdump" -p "$dll" 2>&1); then
  echo "FAIL: $objdump cannot read $dll: $dump"
  exit 1
fi
failures=0
# At most ten names of a list, for the report lines.
brief() { tr ' ' '\n' <<<"$*" | grep -v '^$' | head -n 10 | tr '\n' ' '; }
check() {
  if [ "$1" = ok ]; then echo "PASS: $2"; else echo "FAIL: $2"; failures=$((failures + 1)); fi
}

if grep -q "file format $format" <<<"$dump"; then check ok "$(basename "$dll") is $format"; else check bad "$(basename "$dll") is $format"; fi

exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
               on && /^[ \t]*\[ *[0-9]+\] / {print $NF; next}
               on {on = 0}' <<<"$dump" | sort)
declared=$(awk 'toupper($1) == "EXPORTS" {on = 1; next}
                on && NF && $1 !~ /^;/ {sub(/=.*/, "", $1); print $1}' "$def" | sort)

if [ -n "$exports" ] && [ "$exports" = "$declared" ]; then
  check ok "exports are exactly those of $(basename "$def"): $(echo $exports)"
else
  check bad "exports [$(brief $exports)...] differ from $(basename "$def") [$(echo $declared)]"
fi
decorated=$(grep -E '^_|@' <<<"$exports" || true)
if [ -z "$decorated" ]; then check ok "every export name is plain"; else check bad "decorated export names: $(brief $decorated)..."; fi
for name in "$@"; do
  if grep -qx "$name" <<<"$exports"; then check ok "exports $name"; else check bad "exports $name"; fi
done

# Windows' own DLLs; anything else (libstdc++-6.dll, libgcc_s_*.dll,
# libwinpthread-1.dll, ...) would have to ship beside the plug-in.
system_dll='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|shlwapi|comctl32|comdlg32|version|msvcrt|ucrtbase|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$(sed -n 's/^[ \t]*DLL Name: //p' <<<"$dump")
foreign=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$system_dll" || true)
if [ -n "$imports" ] && [ -z "$foreign" ]; then
  check ok "imports only system DLLs: $(echo $imports)"
else
  check bad "imports other than system DLLs: $(echo $foreign)"
fi

echo "$(basename "$dll"): $failures failure(s)"
[ "$failures" -eq 0 ]
