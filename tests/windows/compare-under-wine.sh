#!/usr/bin/env bash
# Builds the converter for Linux and, with mingw-w64, for Windows (i686 and x86-64), then runs
# the Linux build and each Windows build under wine on the same models and the same set-up
# failures, each run in a scratch directory of its own, and compares byte for byte what they
# leave: every file in the directory (the DXF file, Dbg.txt, the model itself), standard output
# and the exit status.
#
# Usage: tests/windows/compare-under-wine.sh [--keep]
#   --keep  leave the scratch directories behind (they are kept anyway when a case fails)
# Needs: cmake, ninja, g++, the mingw-w64 cross compilers, wine and /usr/bin/python3
# (tools/install-deps); for the i686 build, which CI (CI=true) must run, wine's 32-bit half
# (tools/install-deps --wine32).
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
    local log
    for log in "$cases/$name"/*.wine.log; do
      [ -f "$log" ] || continue
      note "  wine's standard error, $(basename "$log" .wine.log):"
      sed 's/^/    /' "$log" | head -40 >&2
    done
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
  # The toolchain file alone: a cross build leaves the tests out by itself.
  configure_and_build "$root/build-win-$target" quelmor \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$target.cmake"
done
linux_exe=$root/build-compare-linux/quelmor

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
# Every attempt that wine did not start, for the summary at the end (see run-under-wine.sh).
export WINE_RUN_RETRIES=$work/retries.log
unset DISPLAY WAYLAND_DISPLAY
failed=0
server=false

cleanup() {
  local job
  for job in "${end_to_end_jobs[@]+"${end_to_end_jobs[@]}"}"; do
    kill "${job#*:}" 2>/dev/null || true
  done
  if $server; then
    timeout 30 wineserver -k >/dev/null 2>&1 || true
  fi
  if [ "$failed" -eq 0 ] && ! $keep; then
    rm -rf "$work"
  else
    note "scratch directories kept in $work"
  fi
}
trap cleanup EXIT

# Each build is started by the loader of its own architecture. The plain `wine` of a machine
# with wine's 32-bit half is the 32-bit loader, which hands a 64-bit program on to the 64-bit
# one through start.exe: twice the processes, and under load now and then "Application could
# not be started" from start.exe instead of a run.
loader_x86_64=wine
for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64; do
  if command -v "$candidate" >/dev/null; then
    loader_x86_64=$(command -v "$candidate")
    break
  fi
done
loader_i686=wine
[ -x /usr/lib/wine/wine ] && loader_i686=/usr/lib/wine/wine
run_under_wine=$root/tests/windows/run-under-wine.sh

note "creating a wine prefix"
mkdir -p "$WINEPREFIX"
# The prefix is made once, before the first case, and left to settle: wineboot starts services
# that go on writing the prefix after it returns. `wineserver -w` waits for the server that
# served them, which ends once they have all ended; only then is the prefix complete on disk.
if ! { setsid -w timeout 300 "$loader_x86_64" wineboot --init </dev/null &&
  timeout 300 wineserver -w; } >"$work/wineboot.log" 2>&1; then
  note "FAIL: wine could not create its prefix"
  cat "$work/wineboot.log" >&2
  failed=1
  exit 1
fi
# One server for every run, started before the first: a server that ends when its last
# program has ended would now and then be ending while the next run starts.
if ! timeout 60 wineserver -p </dev/null >>"$work/wineboot.log" 2>&1; then
  note "FAIL: the wine server did not start"
  cat "$work/wineboot.log" >&2
  failed=1
  exit 1
fi
server=true

# The Windows builds that are compared: x86-64, and i686 where wine has its 32-bit half
# (wine32, a separate multiarch package), which CI must have.
windows_builds=(x86-64)
WINE_RUN_LOG=$work/wine32-probe.log setsid -w "$run_under_wine" "$loader_i686" \
  "$root/build-win-i686/quelmor.exe" </dev/null >"$work/wine32-probe.out" 2>&1 || true
if grep -q 'Usage QUELMOR' "$work/wine32-probe.out"; then
  windows_builds+=(i686)
elif [ "${CI:-}" = true ]; then
  note "FAIL: the i686 build does not run under wine: wine32 is missing (tools/install-deps adds it in CI)"
  cat "$work/wine32-probe.log" >&2 || true
  failed=1
  exit 1
fi
# The command that starts a Windows build under wine, one word a line.
windows_command() {  # x86-64|i686
  local loader=$loader_x86_64
  [ "$1" = i686 ] && loader=$loader_i686
  printf '%s\n' "$run_under_wine" "$loader" "$root/build-win-$1/quelmor.exe"
}

# --- Models ---------------------------------------------------------------------------------

models=$work/models
mkdir -p "$models"

# Made models, written with the one encoder of the format (testkit/make_cases.cc): the empty and
# short files, one model per record kind, every corner count of every face record, lists long
# and past the window, unrecognised and random bytes, and records cut short by the file's end.
"$root/build-compare-linux/testkit/make_cases" wine-corpus "$models"
# Seeded random record streams: every record kind and corner count, pen walks, view effects.
mkdir -p "$work/generated"
"$root/build-compare-linux/testkit/make_models" 11 40 "$work/generated" >/dev/null
for generated in "$work"/generated/*.mdl; do
  cp "$generated" "$models/random-records-$(basename "$generated")"
done
for example in "$root"/examples/*.mdl; do
  [ -f "$example" ] && cp "$example" "$models/example-$(basename "$example")"
done

# --- The end-to-end tests -------------------------------------------------------------------

# The end-to-end tests, run on each Windows build through a wrapper that starts it under wine,
# side by side with the cases below; their results are reported at the end. Left out: the test
# that converts a file named "..." in a directory, which on Windows names the directory itself
# (trailing dots are not part of a name) and is refused.
end_to_end_jobs=()
for target in "${windows_builds[@]}"; do
  mapfile -t command < <(windows_command "$target")
  wrapper=$work/quelmor-under-wine-$target
  printf '#!/bin/sh\nexec %q %q %q "$@"\n' "${command[@]}" >"$wrapper"
  chmod +x "$wrapper"
  note "running the end-to-end tests on the $target build under wine"
  QUELMOR_BINARY=$wrapper QUELMOR_BINARY_IS_WINDOWS=1 WINE_RUN_LIMIT=$run_limit timeout 900 \
    "$root/build-compare-linux/tests/end_to_end/quelmor_end_to_end_tests" \
    --gtest_filter=-EndToEnd.AModelNamedWithDotsAloneGivesDotDxfInItsDirectory \
    >"$work/end-to-end-$target.log" 2>&1 &
  end_to_end_jobs+=("$target:$!")
done

# --- Cases ----------------------------------------------------------------------------------

cases=$work/cases
case_cwd=.  # where in its scratch directory the next case runs
passed=0
case_count=0

# Runs one build in its scratch directory; stdin is empty, and the result files go next to the
# directory, not into it: standard output, standard error, the exit status and, for a Windows
# build, wine's whole standard error of every attempt (.wine.log).
run_one() {  # dir out-prefix program args...
  local dir=$1 out=$2 status
  shift 2
  set +e
  # The time limit of a run under wine is run-under-wine.sh's, for each of its attempts.
  (cd "$dir/$case_cwd" && WINE_RUN_LIMIT=$run_limit WINE_RUN_LOG=$out.wine.log \
    setsid -w timeout $((run_limit * 3 + 30)) "$@" </dev/null >"$out.stdout" 2>"$out.stderr")
  status=$?
  set -e
  echo "$status" >"$out.status"
}

# Runs a Windows build (x86-64 or i686) like run_one; its scratch directory is named after it.
run_windows() {  # target base args...
  local target=$1 dir=$2/windows command
  shift 2
  [ "$target" = i686 ] && dir=$dir-i686
  mapfile -t command < <(windows_command "$target")
  cp -a "$(dirname "$dir")/start" "$dir"
  run_one "$dir" "$dir" "${command[@]}" "$@"
  windows_dir=$dir
}

# The scratch directory of a case is prepared by the caller in $cases/NAME/start; the Linux
# build gets the arguments before "--", the Windows builds those after it (the same when there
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
  run_one "$base/linux" "$base/linux" "$linux_exe" "${linux_args[@]+"${linux_args[@]}"}"
  local problems=() target status
  [ -s "$base/linux.stderr" ] && problems+=("the Linux build wrote to standard error")
  for target in "${windows_builds[@]}"; do
    run_windows "$target" "$base" "${windows_args[@]+"${windows_args[@]}"}"
    status=$(cat "$windows_dir.status")
    [ "$(cat "$base/linux.status")" = "$status" ] ||
      problems+=("$target: status $(cat "$base/linux.status") on Linux, $status under wine")
    [ "$status" = 124 ] && problems+=("$target: the Windows build hung")
    cmp -s "$base/linux.stdout" "$windows_dir.stdout" ||
      problems+=("$target: standard output differs")
    [ -s "$windows_dir.stderr" ] && problems+=("$target: wine wrote to standard error")
    diff -r --no-dereference -q "$base/linux" "$windows_dir" >"$windows_dir.files.diff" 2>&1 ||
      problems+=("$target: the files differ: $(tr '\n' ';' <"$windows_dir.files.diff")")
  done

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
  local name=$1 message=$2 problems=() target
  shift 2
  for target in "${windows_builds[@]}"; do
    run_windows "$target" "$cases/$name" "$@"
    [ "$(cat "$windows_dir.status")" = 1 ] && [ "$(cat "$windows_dir.stdout")" = "$message"$'\r' ] ||
      problems+=("$target: not refused with \"$message\"")
    diff -r --no-dereference -q "$cases/$name/start" "$windows_dir" >/dev/null ||
      problems+=("$target: files changed")
  done
  tally_case "$name" "${problems[@]+"${problems[@]}"}"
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
# "/?" is the Windows spelling of --help: the same help text as --help gives on Windows (which
# names "/?" too, so it differs from the Linux one), status 0, no file touched.
start windows-help-slash-question >/dev/null
start windows-help-slash-question-reference >/dev/null
problems=()
for target in "${windows_builds[@]}"; do
  run_windows "$target" "$cases/windows-help-slash-question-reference" --help
  reference=$windows_dir
  run_windows "$target" "$cases/windows-help-slash-question" '/?'
  [ "$(cat "$windows_dir.status")" = 0 ] || problems+=("$target: status $(cat "$windows_dir.status")")
  grep -q '/?' "$windows_dir.stdout" && cmp -s "$reference.stdout" "$windows_dir.stdout" ||
    problems+=("$target: not the help text of --help")
  [ -s "$windows_dir.stderr" ] && problems+=("$target: wine wrote to standard error")
  diff -r --no-dereference -q "$cases/windows-help-slash-question/start" "$windows_dir" >/dev/null ||
    problems+=("$target: files changed")
done
tally_case windows-help-slash-question "${problems[@]+"${problems[@]}"}"

# The key wait on a console: the program runs on a terminal of its own, which
# key-on-terminal.py drives like a user: once the failure message has shown and the terminal is
# out of line mode with echo off, the program must still be waiting; then one key ends it with
# status 1, without being echoed, and the terminal's mode is as before. The key is not sent
# earlier because until then the terminal itself would echo it: wine's console takes the
# terminal over a moment after the program has started, and may show the program's first
# output before it does. The Linux build has standard input from /dev/null, which must neither
# feed nor end the wait. Wine feeds the console that it makes for a program from its own
# standard input, so there standard input stays on the terminal.
key_wait_case() {  # name keys stdin(null|terminal) program...
  local name=$1 keys=$2 stdin=$3 dir=$cases/$1 options=()
  shift 3
  mkdir -p "$dir"
  [ "$stdin" = null ] && options=(--stdin-null)
  local problems=()
  if ! (cd "$dir" && WINE_RUN_LIMIT=$run_limit WINE_RUN_LOG=$dir/terminal.wine.log \
    timeout $((run_limit * 4 + 30)) /usr/bin/python3 "$root/tests/windows/key-on-terminal.py" \
    "${options[@]+"${options[@]}"}" 'Usage QUELMOR' "$keys" $((run_limit * 3 + 15)) \
    terminal.out "$@" </dev/null >problems.txt 2>driver.err); then
    problems+=("the terminal driver failed: $(cat "$dir/driver.err")")
  fi
  local problem
  while IFS= read -r problem; do
    problems+=("$problem")
  done <"$dir/problems.txt"
  sed -n '/Usage QUELMOR/,$p' "$dir/terminal.out" | sed '1d' | grep -q x &&
    problems+=("the key was echoed")
  tally_case "$name" "${problems[@]+"${problems[@]}"}"
}
key_wait_case key-wait-linux-letter 'x' null "$linux_exe"
key_wait_case key-wait-linux-arrow '\033[A' null "$linux_exe"
for target in "${windows_builds[@]}"; do
  mapfile -t command < <(windows_command "$target")
  for key in letter:x 'arrow:\033[A' 'enter:\r'; do
    key_wait_case "key-wait-windows-$target-${key%%:*}" "${key#*:}" terminal "${command[@]}"
  done
done

note "$passed of $case_count cases passed, the Linux build against the Windows builds under wine (${windows_builds[*]})"

for job in "${end_to_end_jobs[@]}"; do
  target=${job%%:*}
  if wait "${job#*:}"; then
    note "the end-to-end tests on the $target build: $(grep -E '^\[  PASSED  \]' "$work/end-to-end-$target.log")"
  else
    failed=1
    tail -60 "$work/end-to-end-$target.log" >&2
    note "FAIL: the end-to-end tests on the $target build"
  fi
done

if [ -s "$WINE_RUN_RETRIES" ]; then
  note "wine did not start the program $(wc -l <"$WINE_RUN_RETRIES") time(s); each such run was tried again:"
  sed 's/^/  /' "$WINE_RUN_RETRIES" >&2
fi
if [ "${#windows_builds[@]}" -lt 2 ]; then
  note "the i686 build was built but not run: this wine has no 32-bit half (wine32; tools/install-deps --wine32)"
fi
[ "$failed" -eq 0 ]
