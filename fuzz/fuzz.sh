#!/usr/bin/env bash
# Fuzzes the conversion for a bounded time in a fuzz build (the fuzz preset; its CTest test
# fuzz.finds_nothing runs this): seeds a corpus from the example models, the kept findings and
# a few made ones, then exits non-zero on any finding; the input that caused it is left in
# BUILD/findings/ (fix the fault, then keep the input in fuzz/regressions/).
# usage: fuzz/fuzz.sh BUILD [SECONDS]   (default 60; FUZZ_WORKERS workers, default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
workers=${FUZZ_WORKERS:-2}

corpus="$build/corpus"
findings="$build/findings"
rm -rf "$findings"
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
