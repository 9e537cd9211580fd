#!/usr/bin/env bash
# The release check's part for the Windows zips (tools/release runs it; run alone, it checks
# zips already built): each zip holds what it must, its texts read as a Windows user reads them,
# its quelmor.exe's version resource and manifest read back, and its quelmor.exe, under wine,
# gives the Linux build's outputs byte for byte: the cases of tests/windows/release_cases.json,
# run by testkit/run_case.py under the wine that tests/windows/start-wine.sh starts, as the wine
# comparison's are.
# Each zip's README.txt names its own folder, and its THIRD-PARTY.txt what quelmor.exe carries.
# Usage: check_windows_zips.sh SOURCE_DIR VERSION WORK_DIR LINUX_QUELMOR ZIP...
#   SOURCE_DIR     the source tree that the zips were built from
#   LINUX_QUELMOR  the Linux build of the same source, whose outputs count
# Environment: SOURCE_DATE_EPOCH, the release's time, which the .exe's header must carry (as
# tools/release exports it).
# A check whose tools are missing is skipped with a message, except under CI=true, where that
# fails; so is a 32-bit quelmor.exe where wine has no 32-bit half. Exits 1 where a check fails.
set -euo pipefail
src=$(realpath "$1") version=$2 work=$(realpath -m "$3") reference=$(realpath "$4")
shift 4
source "$src/tests/packaging/common.sh"
mkdir -p "$work"
expected_models=$(cd "$src/examples" && ls -- *.mdl)

# Each zip unpacked, and what needs no wine.
folders=()
for zip; do
  name=$(basename "$zip" .zip)
  unzip -q "$zip" -d "$work/$name"
  folder=$work/$name/$name
  folders+=("$folder")
  listing=$(cd "$work/$name" && find . -type f -printf '%P\n' | sort)
  expected_listing=$(printf '%s\n' CHANGELOG.txt LICENSE.txt README.txt THIRD-PARTY.txt \
    $(sed 's|^|examples/|' <<<"$expected_models") quelmor.exe quelmor-batch.cmd | sed "s|^|$name/|" | sort)
  [ "$listing" = "$expected_listing" ] || fail "$name.zip holds:"$'\n'"$listing"
  bash "$src/tests/windows/check_windows_texts.sh" "$folder" >"$work/texts-$name.log" ||
    { cat "$work/texts-$name.log"; fail "$name.zip's texts"; }
  grep -q '^MIT License' "$folder/LICENSE.txt" || fail "$name.zip: LICENSE.txt is not the licence"
  # README.txt's line for PATH names this very folder, and no other.
  other=win64
  [[ $name == *-win64 ]] && other=win32
  grep -q -F "\\$name" "$folder/README.txt" || fail "$name.zip: README.txt does not name its folder $name"
  ! grep -q -F -- "-$other" "$folder/README.txt" || fail "$name.zip: README.txt names a -$other folder"
  for component in CLI11 nlohmann-json 'GCC runtime' mingw-w64 winpthreads; do
    grep -q "^[0-9]*\. .*$component" "$folder/THIRD-PARTY.txt" ||
      fail "$name.zip: THIRD-PARTY.txt does not name $component"
  done
  if [ -n "$(missing_tools wrestool)" ]; then
    unavailable "wrestool (icoutils) not installed: $name.zip's resources are not read back"
  else
    bash "$src/tests/windows/check_resources.sh" "$folder/quelmor.exe" "$version" \
      >"$work/resources-$name.log" || { cat "$work/resources-$name.log"; fail "$name.zip's resources"; }
  fi
done

# Under wine, as the wine comparison runs: a prefix made once and one server for every run,
# each run through run-under-wine.sh with the loader of the program's architecture.
if [ -n "$(missing_tools wine wineserver)" ]; then
  unavailable "wine not installed: the Windows zips are not run"
  exit "$failed"
fi
export WINEPREFIX=$work/wine/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
loader64=wine
for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
  command -v "$candidate" >/dev/null && { loader64=$(command -v "$candidate"); break; }
done
loader32=wine
[ -x /usr/lib/wine/wine ] && loader32=/usr/lib/wine/wine
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
exe32=
for folder in "${folders[@]}"; do
  [[ $folder == *-win32 ]] && exe32=$folder/quelmor.exe
done
bash "$src/tests/windows/start-wine.sh" "$work/wine" "$loader64" "$loader32" "$exe32" ||
  { fail "wine could not be started"; exit 1; }

table=$src/tests/windows/release_cases.json
cases=$(/usr/bin/python3 -c 'import json, sys; print(*(c["name"] for c in json.load(open(sys.argv[1]))["cases"]))' "$table")
for folder in "${folders[@]}"; do
  name=${folder##*/}
  loader=$loader64 arch=x86-64
  [[ $name == *-win32 ]] && loader=$loader32 arch=i686
  if [ ! -e "$work/wine/ready-$arch" ]; then
    # start-wine.sh has failed already under CI.
    note "SKIP: $name.zip's quelmor.exe not run: this wine has no 32-bit half (wine32)"
    continue
  fi
  passed=true
  for case in $cases; do
    /usr/bin/python3 "$src/testkit/run_case.py" "$table" "$case" --work "$work/cases/$name/$case" \
      --program "reference=$reference" \
      --program "tested=$src/tests/windows/run-under-wine.sh;$loader;$folder/quelmor.exe" \
      --var "models=$folder/examples" >"$work/case-$name-$case.log" 2>&1 ||
      { cat "$work/case-$name-$case.log"; fail "$name.zip's quelmor.exe under wine: case $case"; passed=false; }
  done
  $passed && note "$name.zip's quelmor.exe under wine gives the Linux build's outputs (cases: $cases)"
done
exit "$failed"
