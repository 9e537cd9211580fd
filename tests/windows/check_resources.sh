#!/usr/bin/env bash
# Reads back the resources of a Windows executable, as Explorer's Properties and the loader see
# them: the version resource names the version in its fixed part and its strings, with the
# description and the copyright; the manifest asks for the caller's rights (asInvoker), long
# paths and UTF-8 as the ANSI code page. The PE header's time is not the link's: none (zero), as
# the linker leaves it, or SOURCE_DATE_EPOCH, which strip writes when it is set (as tools/release
# sets it for CPack's strip).
# usage: check_resources.sh PROGRAM.exe VERSION
# Needs wrestool (Debian's icoutils) and the mingw-w64 objdump; without wrestool it is skipped
# (77), except under CI=true, where that fails.
set -euo pipefail
exe=$1
version=$2
if ! command -v wrestool >/dev/null; then
  echo "wrestool (icoutils) is not installed"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
failed=0
fail() {
  echo "FAIL: ${exe##*/}: $*"
  failed=1
}

version_resource=$(wrestool -x --raw --type=16 "$exe" | od -An -v -tx1 | tr -d ' \n')
strings=$(wrestool -x --raw --type=16 "$exe" | strings -el | paste -sd '|')
# The fixed part (VS_FIXEDFILEINFO, after its signature 0xFEEF04BD and its own version): the
# file and the product version as two 32-bit words each, major.minor and patch.0, little-endian.
IFS=. read -r major minor patch <<<"${version%%[-+]*}"
words=$(printf '%04x%04x%04x%04x' "$minor" "$major" 0 "$patch" |
  sed -E 's/(..)(..)(..)(..)(..)(..)(..)(..)/\2\1\4\3\6\5\8\7/')
grep -q "bd04effe00000100$words$words" <<<"$version_resource" ||
  fail "the version resource's fixed part does not give $version as file and product version"
for pair in "FileVersion|$version" "ProductVersion|$version" "ProductName|quelmor" \
  "OriginalFilename|quelmor.exe" "FileDescription|quelmor: " "LegalCopyright|Copyright (c) "; do
  grep -q -F "|$pair" <<<"|$strings" || fail "the version resource lacks ${pair%%|*} ${pair#*|}"
done
grep -q -F 'MIT License' <<<"$strings" || fail "the version resource does not name the licence"

manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" | tr -d '\r')
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
  fail "the manifest does not ask for asInvoker"
grep -q '<longPathAware [^>]*>true</longPathAware>' <<<"$manifest" ||
  fail "the manifest does not declare long-path awareness"
grep -q '<activeCodePage [^>]*>UTF-8</activeCodePage>' <<<"$manifest" ||
  fail "the manifest does not declare UTF-8 as the active code page"

objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || objdump=i686-w64-mingw32-objdump
stamp=$("$objdump" -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
none=$(LC_ALL=C date -u -d @0 '+%a %b %e %H:%M:%S %Y')
source_time=$(LC_ALL=C date -u -d "@${SOURCE_DATE_EPOCH:-0}" '+%a %b %e %H:%M:%S %Y')
[ "$stamp" = "$none" ] || [ "$stamp" = "$source_time" ] ||
  fail "the PE header's time is $stamp, neither none nor the source's ($source_time)"

[ "$failed" = 0 ] && echo "${exe##*/}: version $version, description, licence and manifest read back"
exit "$failed"
