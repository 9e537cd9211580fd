#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, address and undefined-behaviour sanitizers) by
# the fuzz preset in build-fuzz/, then runs its tests (CTest label fuzz): the kept findings
# replayed with the fuzz target's smallest buffers, then fuzzing for SECONDS (fuzz/fuzz.sh).
# usage: fuzz/run.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-4}"
FUZZ_SECONDS=${1:-${FUZZ_SECONDS:-60}} ctest --preset fuzz
