#!/usr/bin/env bash
# Reads the texts of an unpacked Windows zip as its user would: every .txt and .cmd is plain
# ASCII with lines of at most 100 characters, each ending in CR LF (so that Notepad and `type` in
# cmd.exe show it right), and README.txt names only files that are really there: the programs and
# scripts it names, its listing of the folder (which must be complete) and the example models.
# Names of outputs that a run writes (Dbg.txt, *.dxf, a file that output is sent to) and of
# the user's own models in its examples are not files of the zip.
# usage: check_windows_texts.sh FOLDER
set -euo pipefail
folder=$1
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

for text in "$folder"/*.txt "$folder"/*.cmd; do
  [ -e "$text" ] || continue
  name=${text##*/}
  [ -s "$text" ] || { fail "$name is empty"; continue; }
  LC_ALL=C grep -q -n -P '[^\x00-\x7f]' "$text" &&
    fail "$name is not plain ASCII: $(LC_ALL=C grep -n -P -m3 '[^\x00-\x7f]' "$text" | cut -c1-60)"
  LC_ALL=C grep -q -v $'\r$' "$text" && fail "$name has a line that does not end in CR LF"
  long=$(tr -d '\r' <"$text" | awk 'length > 100 {print NR}' | head -5 | paste -sd ' ')
  [ -z "$long" ] || fail "$name has lines longer than 100 characters: $long"
done

readme=$folder/README.txt
[ -f "$readme" ] || { fail "no README.txt"; exit 1; }
text=$(tr -d '\r' <"$readme")
# The programs and scripts that it tells the user to run or drop files on (Windows' own aside).
for program in $(grep -o -E '[A-Za-z0-9_.-]+\.(exe|cmd)\b' <<<"$text" | sort -u); do
  case ${program,,} in cmd.exe | powershell.exe | pwsh.exe | explorer.exe) continue ;; esac
  [ -f "$folder/$program" ] || fail "README.txt names $program, which is not in the zip"
done
# Its listing of the folder: after the heading "What is in this folder", up to the first blank
# line after the entries, a line "  NAME   what it is" per file (a folder's NAME ends in \),
# indented further where an entry goes on.
listing=$(awk '/^What is in this folder/ {on = 1; next}
  on == 1 && /^  [^ ]/ {on = 2}
  on == 2 && /^$/ {exit}
  on == 2 {print}' <<<"$text")
listed=$(sed -n 's/^  \([^ ]\{1,\}\) .*/\1/p' <<<"$listing" | sed 's|\\$||' | sort)
actual=$(cd "$folder" && ls -1 | sort)
[ "$listed" = "$actual" ] ||
  fail "README.txt lists$(echo " "$listed) as the folder, which holds$(echo " "$actual)"
# The example models: those it names under examples\, and the listing's own names of them.
for model in $(grep -o -E 'examples\\[A-Za-z0-9_.-]+\.mdl' <<<"$text" | sed 's/^examples\\//' |
  sort -u); do
  [ -f "$folder/examples/$model" ] || fail "README.txt names examples\\$model, which is not there"
done
named_examples=$(sed -n '/^  examples\\/,$p' <<<"$listing" | grep -o -E '[A-Za-z0-9_-]+\.mdl' | sort)
[ "$named_examples" = "$(cd "$folder/examples" && ls -1 -- *.mdl | sort)" ] ||
  fail "README.txt's listing names the examples$(echo " "$named_examples)"

[ "$failed" = 0 ] && echo "the texts of $folder are ASCII, CR LF and at most 100 wide; README.txt names what is there"
exit "$failed"
