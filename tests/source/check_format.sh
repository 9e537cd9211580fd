#!/usr/bin/env bash
# The project's C++ sources follow its .clang-format. Skipped (77) where clang-format is missing,
# except under CI, where that fails.
set -uo pipefail
root=$1
if ! command -v clang-format >/dev/null; then
  echo "clang-format not installed"
  [ -z "${CI:-}" ] && exit 77
  exit 1
fi
cd "$root" || exit 1
mapfile -t files < <(git ls-files -- '*.cc' '*.h' 2>/dev/null ||
                     find src tests testkit bench fuzz examples tools web/wasm -name '*.cc' -o -name '*.h')
[ ${#files[@]} -gt 0 ] || { echo "no sources found"; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
