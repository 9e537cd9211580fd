#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/, seeds a corpus from the example models, the kept findings and a few made ones,
# and fuzzes for a bounded time. Exits non-zero on any finding; the input that caused it is left
# in build-fuzz/findings/ (fix the fault, then keep the input in fuzz/regressions/).
# usage: fuzz/run.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
workers=${FUZZ_WORKERS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUELMOR_FUZZ=ON -DQUELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target quelmor_convert_fuzzer make_cases

# The kept findings first, in this build's small-buffer configuration.
if ls fuzz/regressions/* >/dev/null 2>&1; then
  "$build/fuzz/quelmor_convert_fuzzer" fuzz/regressions/* >"$build/replay.log" 2>&1 || {
    cat "$build/replay.log" >&2
    echo "fuzz: a kept finding fails again" >&2
    exit 1
  }
fi

corpus="$build/corpus"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
# The example models whole, and their records alone (the fuzz target also places every input at
# the scan start, where a mutation of the records is not wasted on bytes the scan never reads).
for model in examples/*.mdl; do
  name=$(basename "$model" .mdl)
  cp "$model" "$corpus/example-$name"
  tail -c +6002 "$model" >"$corpus/records-$name"
done
cp fuzz/regressions/* "$corpus/" 2>/dev/null || true

# Made record streams around the edges: an opcode cut short, the longest record reaching past
# the window, a fan cut by the file's end, a record ending at the window's edge, view effects
# with their look-ahead byte between pen lines (testkit/make_cases.cc).
"$build/testkit/make_cases" fuzz-seeds "$corpus"

# Two cores: two workers. -max_len goes well past 6,000 + 3,072 bytes so that records reaching
# past the window at the end of long files are met.
status=0
"$build/fuzz/quelmor_convert_fuzzer" "$corpus" -fork="$workers" -max_total_time="$seconds" \
  -max_len=16384 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
  -print_final_stats=1 >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+' "$build/fuzz.log" | tail -n 1 || true
grep -E 'ERROR|SUMMARY|invariant broken|deadly signal|Test unit written' "$build/fuzz.log" || true
if [ "$status" != 0 ] || ls "$findings"/* >/dev/null 2>&1; then
  echo "fuzz: FINDING (status $status); inputs in $findings/, log in $build/fuzz.log" >&2
  exit 1
fi
echo "fuzz: no finding in $seconds seconds"
