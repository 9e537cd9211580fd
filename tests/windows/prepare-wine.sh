#!/usr/bin/env bash
# The wine comparison's set-up (a CTest fixture, tests/windows/CMakeLists.txt): builds both
# Windows executables by their presets, creates the wine prefix in $WINEPREFIX and starts the
# one wine server that every case's runs share (start-wine.sh), and gathers the models that the
# cases convert.
# Leaves WORK/ready-x86-64, and WORK/ready-i686 where wine has its 32-bit half (wine32), for
# the cases of each build to find.
# Usage: prepare-wine.sh SOURCE_DIR WORK_DIR MAKE_CASES MAKE_MODELS LOADER_X86_64 LOADER_I686
# Exits 77 where the cross compilers or wine are missing, except under CI, where that fails.
set -euo pipefail
src=$1 work=$2 make_cases=$3 make_models=$4 loader_x86_64=$5 loader_i686=$6
note() { printf '%s\n' "$*" >&2; }

if ! { command -v x86_64-w64-mingw32-g++ && command -v i686-w64-mingw32-g++ &&
  command -v wine; } >/dev/null 2>&1; then
  note "the mingw-w64 cross compilers or wine are missing (tools/install-deps)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

timeout 30 wineserver -k >/dev/null 2>&1 || true
rm -rf "$work"
mkdir -p "$work" "$WINEPREFIX"
: >"$WINE_RUN_RETRIES"

# --fresh: a build folder keeps the compiler it was first configured with, whatever the
# toolchain file says now (the unchanged objects are not rebuilt).
for target in x86-64 i686; do
  if ! (cd "$src" && cmake --preset "mingw-$target" --fresh &&
    cmake --build --preset "mingw-$target") >"$work/build-$target.log" 2>&1; then
    cat "$work/build-$target.log" >&2
    note "FAIL: the $target build failed"
    exit 1
  fi
done

bash "$src/tests/windows/start-wine.sh" "$work" "$loader_x86_64" "$loader_i686" \
  "$src/build-win-i686/quelmor.exe"

# The models: the wine corpus (every unread byte from a pattern: the empty and short files, one
# model per record kind, every corner count of every face record, lists long and past the
# window, unrecognised and random bytes, records cut short by the file's end), seeded random
# record streams (every record kind and corner count, pen walks, view effects), the examples.
models=$work/models
mkdir -p "$models" "$work/generated"
"$make_cases" wine-corpus "$models"
"$make_models" 11 40 "$work/generated" >/dev/null
for generated in "$work"/generated/*.mdl; do
  cp "$generated" "$models/random-records-$(basename "$generated")"
done
for example in "$src"/examples/*.mdl; do
  cp "$example" "$models/example-$(basename "$example")"
done
note "wine is ready: $(ls "$models" | wc -l) models, builds: $(cd "$work" && ls ready-* | sed 's/ready-//' | tr '\n' ' ')"
