#!/usr/bin/env bash
# Converts every example model and compares the drawing, the trace log, the console text and
# the exit status with the expected ones in examples/expected/. With --update, writes them.
# usage: check_examples.sh [--update] CONVERTER EXAMPLES_DIR
set -euo pipefail
update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
converter=$(realpath "$1")
examples=$(realpath "$2")
expected="$examples/expected"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$expected"
failed=0
for model in "$examples"/*.mdl; do
  name=$(basename "$model" .mdl)
  run="$scratch/$name"
  mkdir -p "$run"
  cp "$model" "$run/"
  status=0
  (cd "$run" && setsid "$converter" "$name.mdl" </dev/null >"$run/console" 2>"$run/errors") || status=$?
  echo "$status" >"$run/status"
  for part in dxf:"$name.dxf" trace:Dbg.txt console:console status:status; do
    kind=${part%%:*}
    file=${part#*:}
    if [ $update = 1 ]; then
      cp "$run/$file" "$expected/$name.$kind"
    elif ! cmp -s "$run/$file" "$expected/$name.$kind"; then
      echo "FAIL: $name: the $kind differs from $expected/$name.$kind"
      failed=1
    fi
  done
  if [ -s "$run/errors" ]; then
    echo "FAIL: $name: wrote to standard error"
    failed=1
  fi
done
[ $failed = 0 ] && echo "all examples convert to their expected outputs"
exit $failed
