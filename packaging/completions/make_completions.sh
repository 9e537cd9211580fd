#!/bin/sh
# Writes quelmor's shell completions for bash, zsh and fish from the option list that
# `quelmor --help` prints, so that they name exactly the options that the program takes.
# usage: make_completions.sh QUELMOR OUTPUT_DIR
# Writes OUTPUT_DIR/quelmor (bash), OUTPUT_DIR/_quelmor (zsh), OUTPUT_DIR/quelmor.fish.
#
# An option line of the help text begins with blanks and a dash; its options stand before the
# first run of two blanks, separated by commas (and blanks), the description after it:
#   "  -o, --output-dir DIR   write the drawings into DIR"
# and a line indented further that follows it goes on with the description.
# A word after an option that is no option (DIR, FILE, N) is the option's value: DIR and FOLDER
# complete folders, FILE files, any other none. Models and folders complete as file names.
set -eu
quelmor=$1
out=$2
mkdir -p "$out"
help=$("$quelmor" --help | tr -d '\r')
version=$("$quelmor" --version | tr -d '\r')

# One line per option group: short options, long options, value name, description, separated by
# the unit separator (a tab would let read join empty fields); the options of a group separated
# by blanks.
options=$(printf '%s\n' "$help" | awk '
  function flush() {
    if (pending != "") print pending description
    pending = ""
  }
  /^[ \t]+-/ {
    flush()
    line = $0
    sub(/^[ \t]+/, "", line)
    names = line
    description = ""
    split_at = index(line, "  ")
    if (split_at > 0) {
      names = substr(line, 1, split_at - 1)
      description = substr(line, split_at)
      sub(/^[ \t]+/, "", description)
    }
    gsub(/[,=]/, " ", names)
    n = split(names, words, /[ \t]+/)
    shorts = ""; longs = ""; value = ""
    for (i = 1; i <= n; i++) {
      word = words[i]
      if (word ~ /^--[A-Za-z0-9]/) longs = longs (longs == "" ? "" : " ") substr(word, 3)
      else if (word ~ /^-[A-Za-z0-9?]$/) shorts = shorts (shorts == "" ? "" : " ") substr(word, 2)
      else if (word != "" && word !~ /^[-\/]/) value = word
    }
    gsub(/\037/, " ", description)
    if (shorts != "" || longs != "") pending = shorts "\037" longs "\037" value "\037"
    next
  }
  # A description that goes on, on a line of its own indented further.
  pending != "" && /^[ \t]+[^ \t-]/ {
    line = $0
    sub(/^[ \t]+/, "", line)
    description = description " " line
    next
  }
  { flush() }
  END { flush() }')

# Kind of value: dir, file, other or none.
kind() {
  case $1 in
    "") echo none ;;
    DIR | FOLDER | DIRECTORY) echo dir ;;
    FILE | PATH) echo file ;;
    *) echo other ;;
  esac
}
# The text between single quotes in each shell: ' closes and reopens the quote.
quoted() { printf '%s' "$1" | sed "s/'/'\\\\''/g"; }

sep=$(printf '\037')

# --- bash --------------------------------------------------------------------------------------
{
  echo "# bash completion for $version, made from its --help by make_completions.sh."
  echo "_quelmor() {"
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}'
  echo '  case $prev in'
  printf '%s\n' "$options" | while IFS=$sep read -r shorts longs value description; do
    [ -n "$value" ] || continue
    names=$( (for s in $shorts; do printf '%s\n' "-$s"; done; for l in $longs; do printf '%s\n' "--$l"; done) |
      paste -sd '|' -)
    case $(kind "$value") in
      dir) action='compopt -o filenames; mapfile -t COMPREPLY < <(compgen -d -- "$cur")' ;;
      file) action='compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- "$cur")' ;;
      *) action='COMPREPLY=()' ;;
    esac
    printf '    %s)\n      %s\n      return\n      ;;\n' "$names" "$action"
  done
  echo '  esac'
  all=$(printf '%s\n' "$options" | while IFS=$sep read -r shorts longs value description; do
    for s in $shorts; do printf '%s\n' "-$s"; done
    for l in $longs; do printf '%s\n' "--$l"; done
  done | paste -sd ' ' -)
  echo '  if [[ $cur == -* ]]; then'
  printf '    mapfile -t COMPREPLY < <(compgen -W '\''%s'\'' -- "$cur")\n' "$all"
  echo '    return'
  echo '  fi'
  echo '  compopt -o filenames'
  echo '  mapfile -t COMPREPLY < <(compgen -f -- "$cur")'
  echo '}'
  echo 'complete -F _quelmor quelmor'
} >"$out/quelmor"

# --- zsh ---------------------------------------------------------------------------------------
{
  echo '#compdef quelmor'
  echo "# zsh completion for $version, made from its --help by make_completions.sh."
  echo '_arguments -s -S \'
  printf '%s\n' "$options" | while IFS=$sep read -r shorts longs value description; do
    text=$(quoted "$(printf '%s' "$description" | tr -d '[]')")
    case $(kind "$value") in
      dir) action=":$value:_files -/" ;;
      file) action=":$value:_files" ;;
      other) action=":$value: " ;;
      none) action= ;;
    esac
    for s in $shorts; do
      [ -n "$value" ] && suffix=+ || suffix=
      printf "  '-%s%s[%s]%s' \\\\\n" "$s" "$suffix" "$text" "$action"
    done
    for l in $longs; do
      [ -n "$value" ] && suffix== || suffix=
      printf "  '--%s%s[%s]%s' \\\\\n" "$l" "$suffix" "$text" "$action"
    done
  done
  echo "  '*:model file or folder:_files'"
} >"$out/_quelmor"

# --- fish --------------------------------------------------------------------------------------
{
  echo "# fish completion for $version, made from its --help by make_completions.sh."
  printf '%s\n' "$options" | while IFS=$sep read -r shorts longs value description; do
    line="complete -c quelmor"
    for s in $shorts; do line="$line -s $s"; done
    for l in $longs; do line="$line -l $l"; done
    case $(kind "$value") in
      dir) line="$line -x -a '(__fish_complete_directories)'" ;;
      file) line="$line -r -F" ;;
      other) line="$line -x" ;;
    esac
    printf "%s -d '%s'\n" "$line" "$(printf '%s' "$description" | sed "s/[\\\\']/\\\\&/g")"
  done
} >"$out/quelmor.fish"
