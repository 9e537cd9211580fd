#!/usr/bin/env bash
# Runs the browser tests on web/dist against a native build (default: build), which must hold
# the converter, the readers test's model generator and the benchmarks' workload generator.
set -euo pipefail
cd "$(dirname "$0")/../.."
export QUELMOR_BUILD=$(realpath "${1:-build}")
cd web
exec node --test --test-concurrency=1 test/*.browser.test.mjs
