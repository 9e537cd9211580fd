# What the release check's scripts share (sourced): its messages, the rule for a missing tool,
# and the conversion of the example models by a packaged converter.
note() { echo "release: $*"; }
failed=0
fail() {
  echo "release: FAIL: $*"
  failed=1
}
# A check that cannot be made on this machine: skipped with a message, except under CI=true.
unavailable() {
  if [ "${CI:-}" = true ]; then fail "$*"; else note "SKIP: $*"; fi
}
missing_tools() {
  local tool missing=()
  for tool; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  echo "${missing[*]}"
}
# Converts every example model of SRC with CONVERTER, in a copy under WORK, and compares all its
# outputs with SRC/examples/expected/.
convert_examples() {  # src converter work what
  local src=$1 converter=$2 models=$3/examples-$RANDOM what=$4
  mkdir -p "$models"
  cp "$src"/examples/*.mdl "$models/"
  ln -s "$src/examples/expected" "$models/expected"
  if bash "$src/tests/end_to_end/check_examples.sh" "$converter" "$models" >"$models.log" 2>&1; then
    note "$what converts every example to the expected bytes"
  else
    cat "$models.log"
    fail "$what does not convert the examples to the expected bytes"
  fi
}
