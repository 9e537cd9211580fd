#!/usr/bin/env bash
# The project's C++ sources follow its naming rule (.clang-tidy), checked with clang-tidy over
# the build's compile commands. Skipped (77) where clang-tidy is missing, except under CI, where
# that fails. Usage: check_tidy.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
root=$1
build=$2
if ! command -v run-clang-tidy >/dev/null || ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy not installed"
  [ -z "${CI:-}" ] && exit 77
  exit 1
fi
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json"; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -quiet -j "${JOBS:-$(nproc)}" \
  "^$root/(src|tests|testkit|bench|fuzz|examples|web/wasm)/" >"$log" 2>&1 || status=$?
if [ "$status" != 0 ] || grep -qE '(warning|error): ' "$log"; then
  grep -E '(warning|error): ' "$log" | sort -u
  echo "clang-tidy: the sources break the naming rule (status $status)"
  exit 1
fi
echo "clang-tidy: the sources follow the naming rule"
