#!/usr/bin/env bash
# Keeps the benchmarks working: runs each micro-benchmark once, briefly, then the measuring
# script once on 1 MiB of each workload kind, which fails when the converter's outputs differ
# from run to run or from what the floor wrote, and the batch benchmark once on a few small
# models and two of 1 MiB, which fails when a batch's outputs differ from single runs'. No time
# is asserted.
# Usage: bench/smoke.sh [BUILD_DIR]   (a build with QUELMOR_BUILD_BENCH on; default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for bench in convert number_format dxf_writer mesh_writers; do
  if ! out=$("$build/bench/${bench}_bench" --benchmark_min_time=0.001 2>&1); then
    echo "$out"
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/measure.py --build "$build" --sizes 1M --runs 1 --work "$work" >/dev/null
/usr/bin/python3 bench/batch_bench.py --build "$build" --jobs 2 --small-count 24 --large-count 2 \
  --large-size 1M --runs 1 --work "$work/batch" >/dev/null
echo "bench smoke: all benchmarks ran; outputs equal the floor's and the single runs'"
