#!/usr/bin/env bash
# The shell completions name every option of `quelmor --help` and no other: bash's completion
# function and fish's completer are asked what follows a dash, zsh's file is read for its option
# lines and checked by zsh itself. Bash also completes file names for a model, and folders only
# after an option whose value is a folder.
# usage: check_completions.sh QUELMOR BASH_FILE ZSH_FILE FISH_FILE
# Without zsh or fish their part is skipped, except under CI=true, where that fails.
set -euo pipefail
quelmor=$1
bash_file=$(realpath "$2")
zsh_file=$(realpath "$3")
fish_file=$(realpath "$4")
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
missing() {
  if [ "${CI:-}" = true ]; then fail "$1 is not installed"; else echo "SKIP: $1 is not installed"; fi
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The options of the help text: on the lines that begin with blanks and a dash, the words before
# the first run of two blanks that begin with a dash.
help=$("$quelmor" --help | tr -d '\r')
options=$(sed -n 's/^[[:space:]]\{1,\}\(-.*\)$/\1/p' <<<"$help" | sed 's/  .*//' | tr ',= ' '\n\n\n' |
  grep -E '^--?[A-Za-z0-9]' | sort -u)
[ -n "$options" ] || fail "no option found in the help text"
# Options that take a folder as their value.
folder_options=$(sed -n 's/^[[:space:]]\{1,\}\(-.*\)$/\1/p' <<<"$help" | sed 's/  .*//' |
  grep -E '[ =](DIR|FOLDER)$' | tr ',= ' '\n\n\n' | grep -E '^--?[A-Za-z0-9]' || true)

compare() {  # what, the options it offers
  local extra lacking
  extra=$(comm -13 <(echo "$options") <(sort -u <<<"$2"))
  lacking=$(comm -23 <(echo "$options") <(sort -u <<<"$2"))
  [ -z "$extra" ] || fail "$1 offers options that --help does not list: $(echo $extra)"
  [ -z "$lacking" ] || fail "$1 lacks options that --help lists: $(echo $lacking)"
}

# bash: the completion function, called as bash calls it for "quelmor WORD" or "quelmor OPT WORD".
mkdir -p "$scratch/models/sub"
touch "$scratch/models/cube.mdl"
bash_complete() {
  (cd "$scratch/models" && bash -c 'source "$1"; shift; COMP_WORDS=(quelmor "$@")
    COMP_CWORD=$(($# )); _quelmor 2>/dev/null; printf "%s\n" "${COMPREPLY[@]}"' \
    complete "$bash_file" "$@")
}
compare bash "$(bash_complete -)"
[ "$(bash_complete "" | sort | paste -sd ' ')" = "cube.mdl sub" ] ||
  fail "bash does not complete a model's name: $(bash_complete "" | paste -sd ' ')"
for option in $folder_options; do
  [ "$(bash_complete "$option" "")" = sub ] || fail "bash completes more than folders after $option"
done

# zsh: its option lines ('-o+[...]', '--output-dir=[...]'), and zsh reads the file.
if command -v zsh >/dev/null; then
  zsh -n "$zsh_file" || fail "zsh cannot read _quelmor"
  compare zsh "$(grep -o -E "^ *'--?[A-Za-z0-9][A-Za-z0-9-]*" "$zsh_file" | tr -d " '")"
else
  missing zsh
fi

# fish: what its completer offers after a dash.
if command -v fish >/dev/null; then
  fish -n "$fish_file" || fail "fish cannot read quelmor.fish"
  compare fish "$(fish --no-config -c 'source $argv[1]; complete -C "quelmor -"' "$fish_file" |
    cut -f1)"
else
  missing fish
fi

[ "$failed" = 0 ] && echo "the completions of bash, zsh and fish offer the options of --help: $(echo $options)"
exit "$failed"
