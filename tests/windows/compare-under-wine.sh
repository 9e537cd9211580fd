#!/usr/bin/env bash
# Builds the converter for Linux and, with mingw-w64, for Windows (i686 and x86-64), then runs
# the Linux build and the Windows build under wine on the same models and the same set-up
# failures, each run in a scratch directory of its own, and compares byte for byte what they
# leave: every file in the directory (the DXF file, Dbg.txt, the model itself), standard output
# and the exit status.
#
# Usage: tests/windows/compare-under-wine.sh [--keep]
#   --keep  leave the scratch directories behind (they are kept anyway when a case fails)
# Needs: cmake, ninja, g++, the mingw-w64 cross compilers and wine (tools/install-deps).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
keep=false
[ "${1:-}" = "--keep" ] && keep=true
jobs=4
run_limit=60  # seconds for one run of either build; a run that takes longer has hung

note() { printf '%s\n' "$*" >&2; }

# Counts a case as passed when no problem is named after its name, as failed otherwise.
tally_case() {
  local name=$1
  shift
  case_count=$((case_count + 1))
  if [ $# -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=1
    note "FAIL $name:"
    printf '  %s\n' "$@" >&2
  fi
}

# --- Builds ---------------------------------------------------------------------------------

configure_and_build() {  # build directory, targets (comma-separated), extra cmake arguments...
  local dir=$1 targets=$2
  shift 2
  local log
  log=$(mktemp)
  if ! { cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$dir" -j "$jobs" --target ${targets//,/ }; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    note "FAIL: the build in $dir failed"
    exit 1
  fi
  rm -f "$log"
}

note "building the Linux executable and both Windows executables"
# The Linux build brings the end-to-end tests, which are run on the Windows build as well, and
# the readers test's generator of random record streams, whose models join the corpus.
configure_and_build "$root/build-compare-linux" quelmor,quelmor_end_to_end_tests,make_models,make_cases \
  -DQUELMOR_BUILD_TESTS=ON
for target in i686 x86-64; do
  configure_and_build "$root/build-win-$target" quelmor -DQUELMOR_BUILD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$target.cmake"
done
linux_exe=$root/build-compare-linux/quelmor
windows_exe=$root/build-win-x86-64/quelmor.exe

# A self-contained .exe imports only from DLLs that come with Windows.
for target in i686 x86_64; do
  exe=$root/build-win-${target/_/-}/quelmor.exe
  imports=$("$target-w64-mingw32-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr 'A-Z' 'a-z')
  for dll in $imports; do
    case $dll in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
      *)
        note "FAIL: $exe needs $dll, which Windows does not ship"
        exit 1
        ;;
    esac
  done
done

# --- Wine -----------------------------------------------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/quelmor-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="  # no offer to install .NET or a browser engine
unset DISPLAY WAYLAND_DISPLAY
failed=0

cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  if [ "$failed" -eq 0 ] && ! $keep; then
    rm -rf "$work"
  else
    note "scratch directories kept in $work"
  fi
}
trap cleanup EXIT

note "creating a wine prefix (slow the first time)"
mkdir -p "$WINEPREFIX"
timeout 300 wineserver -p >/dev/null 2>&1 </dev/null || true  # one server for every run
if ! setsid -w timeout 300 wine wineboot --init </dev/null >"$work/wineboot.log" 2>&1; then
  note "FAIL: wine could not create its prefix"
  cat "$work/wineboot.log" >&2
  failed=1
  exit 1
fi
# A 32-bit program needs wine's 32-bit half (wine32), a separate multiarch package.
wine32=false
if setsid -w timeout "$run_limit" wine "$root/build-win-i686/quelmor.exe" </dev/null \
  >/dev/null 2>&1; [ $? -eq 1 ]; then
  wine32=true
fi

# --- Models ---------------------------------------------------------------------------------

models=$work/models
mkdir -p "$models"

# Made models, written with the one encoder of the format (testkit/make_cases.cc): the empty and
# short files, one model per record kind, every corner count of every face record, lists long
# and past the window, unrecognised and random bytes, and records cut short by the file's end.
"$root/build-compare-linux/testkit/make_cases" wine-corpus "$models"
# Seeded random record streams: every record kind and corner count, pen walks, view effects.
mkdir -p "$work/generated"
"$root/build-compare-linux/tests/readers/make_models" 11 40 "$work/generated" >/dev/null
for generated in "$work"/generated/*.mdl; do
  cp "$generated" "$models/random-records-$(basename "$generated")"
done
for example in "$root"/examples/*.mdl; do
  [ -f "$example" ] && cp "$example" "$models/example-$(basename "$example")"
done

# --- Cases ----------------------------------------------------------------------------------

cases=$work/cases
case_cwd=.  # where in its scratch directory the next case runs
passed=0
case_count=0

# Runs one build in its scratch directory; stdin is empty, and the three result files go next
# to the directory, not into it.
run_one() {  # dir out-prefix program args...
  local dir=$1 out=$2 status
  shift 2
  set +e
  (cd "$dir/$case_cwd" && setsid -w timeout "$run_limit" "$@" </dev/null >"$out.stdout" 2>"$out.stderr")
  status=$?
  set -e
  echo "$status" >"$out.status"
}

# The scratch directory of a case is prepared by the caller in $cases/NAME/start; the Linux
# build gets the arguments before "--", the Windows build those after it (the same when there
# is no "--").
compare_case() {  # name linux-args... [-- windows-args...]
  local name=$1
  shift
  local linux_args=() windows_args=() seen_dash=false arg
  for arg in "$@"; do
    if [ "$arg" = "--" ] && ! $seen_dash; then
      seen_dash=true
    elif $seen_dash; then
      windows_args+=("$arg")
    else
      linux_args+=("$arg")
    fi
  done
  $seen_dash || windows_args=("${linux_args[@]+"${linux_args[@]}"}")

  local base=$cases/$name
  mkdir -p "$base/start"
  cp -a "$base/start" "$base/linux"
  cp -a "$base/start" "$base/windows"
  run_one "$base/linux" "$base/linux" "$linux_exe" "${linux_args[@]+"${linux_args[@]}"}"
  run_one "$base/windows" "$base/windows" wine "$windows_exe" \
    "${windows_args[@]+"${windows_args[@]}"}"

  local problems=()
  [ "$(cat "$base/linux.status")" = "$(cat "$base/windows.status")" ] ||
    problems+=("status $(cat "$base/linux.status") on Linux, $(cat "$base/windows.status") under wine")
  grep -qx 124 "$base/windows.status" && problems+=("the Windows build hung")
  cmp -s "$base/linux.stdout" "$base/windows.stdout" || problems+=("standard output differs")
  [ -s "$base/linux.stderr" ] && problems+=("the Linux build wrote to standard error")
  diff -r --no-dereference -q "$base/linux" "$base/windows" >"$base/files.diff" 2>&1 ||
    problems+=("the files differ: $(tr '\n' ';' <"$base/files.diff")")
  if $wine32 && [ "$name" != "${name#model-}" ]; then
    cp -a "$base/start" "$base/windows-i686"
    run_one "$base/windows-i686" "$base/windows-i686" wine "$root/build-win-i686/quelmor.exe" \
      "${windows_args[@]+"${windows_args[@]}"}"
    cmp -s "$base/linux.stdout" "$base/windows-i686.stdout" &&
      diff -r --no-dereference -q "$base/linux" "$base/windows-i686" >/dev/null 2>&1 &&
      [ "$(cat "$base/linux.status")" = "$(cat "$base/windows-i686.status")" ] ||
      problems+=("the i686 build differs")
  fi

  case_cwd=.
  tally_case "$name" "${problems[@]+"${problems[@]}"}"
}

start() { mkdir -p "$cases/$1/start" && echo "$cases/$1/start"; }

# Every model, converted in the directory that holds it.
for model in "$models"/*.mdl; do
  name=$(basename "$model" .mdl)
  cp "$model" "$(start "model-$name")/$name.mdl"
  compare_case "model-$name" "$name.mdl"
done

# Existing outputs are truncated and written anew.
dir=$(start rewrite)
cp "$models/face-2a-4.mdl" "$dir/cube.mdl"
printf 'old drawing, longer than nothing\r\n' >"$dir/cube.dxf"
printf 'old log\r\n' >"$dir/Dbg.txt"
compare_case rewrite cube.mdl

# The drawing lands beside the model, whichever separator the path uses.
dir=$(start subdirectory)
mkdir -p "$dir/my.models/deeper"
cp "$models/face-3e-6.mdl" "$dir/my.models/deeper/ship.hull.mdl"
compare_case subdirectory my.models/deeper/ship.hull.mdl -- 'my.models\deeper\ship.hull.mdl'
dir=$(start subdirectory-dot-slash)
cp "$models/face-7a-4.mdl" "$dir/.cube.mdl"
compare_case subdirectory-dot-slash ./.cube.mdl -- '.\.cube.mdl'
dir=$(start parent-directory)
mkdir -p "$dir/models" "$dir/run"
cp "$models/record-10.mdl" "$dir/models/cube.mdl"
case_cwd=run
compare_case parent-directory ../models/cube.mdl -- '..\models\cube.mdl'

# Arguments as the Windows command line carries them.
dir=$(start blanks-in-path)
mkdir -p "$dir/My Models"
cp "$models/record-24-hit.mdl" "$dir/My Models/cube model.mdl"
compare_case blanks-in-path "My Models/cube model.mdl"
dir=$(start non-ascii-path)
mkdir -p "$dir/modèles"
cp "$models/list-1a.mdl" "$dir/modèles/würfel.mdl"
compare_case non-ascii-path "modèles/würfel.mdl"
dir=$(start no-extension)
cp "$models/record-0f.mdl" "$dir/cube"
compare_case no-extension cube
dir=$(start wildcard-not-expanded)
cp "$models/record-0f.mdl" "$dir/cube.mdl"
compare_case wildcard-not-expanded 'c*.mdl'
dir=$(start question-mark-not-expanded)
cp "$models/record-0f.mdl" "$dir/cube.mdl"
compare_case question-mark-not-expanded 'cub?.mdl'

# The set-up failures (no argument, two, a missing model or directory, an empty argument, a
# directory, outputs that are directories or the model itself) are the end-to-end tests' table,
# which runs on the Windows build under wine below.

# Where Windows rules differ from Linux ones there is nothing to compare with; the Windows build
# must refuse the model with "cannot open" and leave the directory as it was.
windows_refusal_case() {  # name message args... (the directory is prepared in $cases/NAME/start)
  local name=$1 message=$2 dir=$cases/$1/windows
  shift 2
  cp -a "$cases/$name/start" "$dir"
  run_one "$dir" "$dir" wine "$windows_exe" "$@"
  case_count=$((case_count + 1))
  if [ "$(cat "$dir.status")" = 1 ] && [ "$(cat "$dir.stdout")" = "$message"$'\r' ] &&
    diff -r --no-dereference -q "$cases/$name/start" "$dir" >/dev/null; then
    passed=$((passed + 1))
  else
    failed=1
    note "FAIL $name: not refused with \"$message\", or files changed"
  fi
}
# On a file system that ignores case, CUBE.DXF is the file that its drawing would go to.
dir=$(start windows-dxf-is-the-model-in-other-case)
cp "$models/record-10.mdl" "$dir/CUBE.DXF"
windows_refusal_case windows-dxf-is-the-model-in-other-case "cannot open outputfile" CUBE.DXF
# Trailing dots are not part of a Windows name: "models\..." is the directory itself.
dir=$(start windows-name-of-dots)
mkdir -p "$dir/models"
cp "$models/record-10.mdl" "$dir/models/..."
windows_refusal_case windows-name-of-dots "cannot open inputfile" 'models\...'

# The key wait on a console: the program runs on a terminal of its own (script(1) gives it one);
# the failure message shows, the program is still waiting a second later, and one key ends it
# with status 1 without being echoed. The Linux build has standard input from /dev/null, which
# must neither feed nor end the wait. Wine feeds the console that it makes for a program from
# its own standard input, so there standard input stays on the terminal; and wine takes a few
# seconds to answer whether the console has a window, during which its terminal still echoes,
# so the key that must not be echoed is sent later there.
key_wait_case() {  # name keys stdin settle-seconds program...
  local name=$1 keys=$2 stdin=$3 settle=$4 dir=$cases/$1 i status
  shift 4
  mkdir -p "$dir"
  mkfifo "$dir/keys"
  (
    cd "$dir"
    code=0
    setsid -w timeout "$run_limit" script -qefc "$(printf '%q ' "$@") $stdin" /dev/null \
      <keys >terminal.out 2>&1 || code=$?
    echo "$code" >status
  ) &
  exec 7>"$dir/keys"
  local problems=()
  for ((i = 0; i < run_limit * 5; i++)); do
    grep -q 'Usage QUELMOR' "$dir/terminal.out" 2>/dev/null && break
    [ -e "$dir/status" ] && break
    sleep 0.2
  done
  sleep "$settle"
  if [ -e "$dir/status" ]; then
    problems+=("it did not wait (status $(cat "$dir/status"))")
  else
    printf "$keys" >&7
  fi
  exec 7>&-
  wait $! || true
  status=$(cat "$dir/status")
  [ "$status" = 1 ] || problems+=("status $status after the key, not 1")
  grep -q 'Usage QUELMOR' "$dir/terminal.out" || problems+=("the message did not show")
  sed -n '/Usage QUELMOR/,$p' "$dir/terminal.out" | sed '1d' | grep -q x &&
    problems+=("the key was echoed")
  tally_case "$name" "${problems[@]+"${problems[@]}"}"
}
if command -v script >/dev/null; then
  key_wait_case key-wait-linux-letter 'x' '</dev/null' 1 "$linux_exe"
  key_wait_case key-wait-linux-arrow '\033[A' '</dev/null' 1 "$linux_exe"
  key_wait_case key-wait-windows-letter 'x' '' 8 wine "$windows_exe"
  key_wait_case key-wait-windows-arrow '\033[A' '' 1 wine "$windows_exe"
  key_wait_case key-wait-windows-enter '\r' '' 1 wine "$windows_exe"
else
  note "script(1) is missing: the key wait on a terminal was not tried"
fi

note "$passed of $case_count cases passed, Linux build against the x86-64 build under wine"

# The end-to-end tests, run on the Windows build through a wrapper that starts it under wine.
# Left out: the test that converts a file named "..." in a directory, which on Windows names
# the directory itself (trailing dots are not part of a name) and is refused.
wrapper=$work/quelmor-under-wine
{
  echo '#!/bin/sh'
  echo '# wine writes notes of its own to standard error; the converter writes nothing there.'
  echo "exec wine '$windows_exe' \"\$@\" 2>/dev/null"
} >"$wrapper"
chmod +x "$wrapper"
note "running the end-to-end tests on the Windows build under wine"
if ! QUELMOR_BINARY=$wrapper timeout 600 \
  "$root/build-compare-linux/tests/quelmor_end_to_end_tests" \
  --gtest_filter=-EndToEnd.AModelNamedWithDotsAloneGivesDotDxfInItsDirectory \
  >"$work/end-to-end.log" 2>&1; then
  failed=1
  tail -40 "$work/end-to-end.log" >&2
  note "FAIL: the end-to-end tests on the Windows build"
else
  note "the end-to-end tests on the Windows build: $(grep -E '^\[  PASSED  \]' "$work/end-to-end.log")"
fi
if $wine32; then
  note "the i686 build was compared too, on every model"
else
  note "the i686 build was built but not run: this wine has no 32-bit half (wine32)"
fi
[ "$failed" -eq 0 ]
