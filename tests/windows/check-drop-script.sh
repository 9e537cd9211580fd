#!/usr/bin/env bash
# Checks the drop script (packaging/quelmor-batch.cmd) under wine's cmd, as Explorer starts it
# when files and folders are dropped onto it: `cmd /c ""KIT\quelmor-batch.cmd" "PATH" ..."`,
# with quelmor.exe beside the script in a folder whose name has a blank, run from another
# folder. The dropped paths are absolute, one with blanks and non-ASCII characters, one a
# folder. What it converts must equal the Linux build's single runs byte for byte, the pause
# must come once (a key is piped to it) and not at all with QUELMOR_NO_WAIT set, a missing model
# must fail with status 1, and no argument gives the script's hint and status 2.
#
# Usage: check-drop-script.sh REFERENCE LOADER EXE SCRIPT WORK MODEL MODEL MODEL
#   REFERENCE  the Linux build, whose single runs give the expected drawings
#   LOADER     wine's loader for EXE's architecture
#   WORK       an empty scratch directory (left for the caller to remove)
#   MODEL      three model files
# Prints each problem on a line of its own; the status is 1 when there is any. Needs WINEPREFIX
# set up, as compare-under-wine.sh has it. Wine's cmd is built in, so run-under-wine.sh, which
# waits for the program's native image, does not apply; a run is limited to WINE_RUN_LIMIT
# seconds (default 60).
set -uo pipefail
reference=$1 loader=$2 exe=$3 script=$4 work=$5
shift 5
limit=${WINE_RUN_LIMIT:-60}
problems=0
problem() {
  echo "$*"
  problems=1
}

kit="$work/quelmor kit"
dropped="$work/dropped models"
mkdir -p "$kit" "$dropped/Set Ω" "$work/elsewhere" "$work/reference"
cp "$exe" "$kit/quelmor.exe"
cp "$script" "$kit/quelmor-batch.cmd"
cp "$1" "$dropped/würfel modèle.mdl"
cp "$2" "$dropped/Set Ω/a.mdl"
cp "$3" "$dropped/Set Ω/B.MDL"
cp "$1" "$work/reference/1.mdl"
cp "$2" "$work/reference/2.mdl"
cp "$3" "$work/reference/3.mdl"
for n in 1 2 3; do
  (cd "$work/reference" && "$reference" "$n.mdl" >/dev/null 2>&1)
done

windows_path() {  # absolute Unix path -> the path on wine's drive Z:
  printf 'Z:%s' "${1//\//\\}"
}
# Explorer's command line for a drop, in a batch file of its own: wine would quote and escape
# the doubled quotes if they were handed over as an argument. The paths come in through the
# environment, which carries them as UTF-16, where a batch file's text would be read in the
# console's code page.
printf '@cmd /c ""%%DROP_KIT%%\\quelmor-batch.cmd" %%DROP_ARGUMENTS%%"\r\n' >"$work/elsewhere/drop.cmd"
export DROP_KIT
DROP_KIT=$(windows_path "$kit")

# The dropped names for the batch files' %DROP_ARGUMENTS%: each quoted, as Explorer quotes a name
# with a blank.
drop_arguments() {  # arguments...
  DROP_ARGUMENTS=
  local argument
  for argument in "$@"; do
    DROP_ARGUMENTS+="${DROP_ARGUMENTS:+ }\"$argument\""
  done
  export DROP_ARGUMENTS
}
drop() {  # out-prefix keys arguments...
  local out=$1 keys=$2
  shift 2
  drop_arguments "$@"
  (cd "$work/elsewhere" &&
    printf '%b' "$keys" | timeout -k 5 "$limit" "$loader" cmd /c drop.cmd >"$out.stdout" 2>"$out.stderr")
  echo $? >"$out.status"
}

unset QUELMOR_NO_WAIT
drop "$work/drop" '\r\n' "$(windows_path "$dropped/würfel modèle.mdl")" "$(windows_path "$dropped/Set Ω")"
[ "$(cat "$work/drop.status")" = 0 ] || problem "a drop ends with status $(cat "$work/drop.status"), not 0"
cmp -s "$dropped/würfel modèle.dxf" "$work/reference/1.dxf" ||
  problem "the drawing of 'würfel modèle.mdl' is not the single run's"
cmp -s "$dropped/Set Ω/a.dxf" "$work/reference/2.dxf" ||
  problem "the drawing of the dropped folder's a.mdl is not the single run's"
cmp -s "$dropped/Set Ω/B.dxf" "$work/reference/3.dxf" ||
  problem "the drawing of the dropped folder's B.MDL is not the single run's"
[ -z "$(find "$work" -name Dbg.txt -not -path "$work/reference/*")" ] ||
  problem "a drop wrote a Dbg.txt: $(find "$work" -name Dbg.txt -not -path "$work/reference/*")"
[ "$(grep -c 'Press any key' "$work/drop.stdout")" = 1 ] ||
  problem "a drop does not pause once: $(tr '\r\n' '  ' <"$work/drop.stdout")"

export QUELMOR_NO_WAIT=1
drop "$work/missing" '' "$(windows_path "$dropped/nothing here.mdl")" "$(windows_path "$dropped/Set Ω/a.mdl")"
[ "$(cat "$work/missing.status")" = 1 ] ||
  problem "a drop with a missing model ends with status $(cat "$work/missing.status"), not 1"
grep -F 'nothing here.mdl' "$work/missing.stdout" | grep -q 'cannot open inputfile' ||
  problem "the missing model is not reported: $(tr '\r\n' '  ' <"$work/missing.stdout")"
! grep -q 'Press any key' "$work/missing.stdout" || problem "QUELMOR_NO_WAIT=1 does not skip the pause"

# Names that cmd.exe reads as its own (& ^ ! ( ) ;) and beyond ASCII, each quoted as Explorer
# quotes a name with a blank, and then as many names as a command line of cmd.exe holds (8,191
# characters): every one reaches quelmor.exe whole, through the script's list file, and the list
# is removed. Run on a terminal, where wine's cmd has a console that switches to UTF-8 (without
# one the names go on the command line, as above), and handed to the script from a batch file
# directly: wine's `cmd /c ""SCRIPT" ..."` splits a quoted & where that of Windows does not.
# (A % is lost by wine's cmd before the script runs.)
# The temporary folder of these runs is their own, where the list file must not be left (the
# wine prefix's is shared with the runs of the other build).
mkdir -p "$work/temp"
printf '@set "TEMP=%%DROP_TEMP%%"\r\n@"%%DROP_KIT%%\\quelmor-batch.cmd" %%DROP_ARGUMENTS%%\r\n' \
  >"$work/elsewhere/direct.cmd"
export DROP_TEMP
DROP_TEMP=$(windows_path "$work/temp")
direct() {  # out-prefix arguments...
  local out=$1
  shift
  drop_arguments "$@"
  (cd "$work/elsewhere" &&
    timeout -k 5 "$limit" script -qec "$loader cmd /c direct.cmd" /dev/null </dev/null \
      >"$out.stdout" 2>"$out.stderr")
  echo $? >"$out.status"
}
mkdir -p "$work/odd names"
odd=("a&b c.mdl" "x^y z.mdl" "bang! q.mdl" "(paren) r.mdl" "semi;colon s.mdl" "Würfel & Co.mdl")
odd_paths=()
for name in "${odd[@]}"; do
  cp "$1" "$work/odd names/$name"
  odd_paths+=("$(windows_path "$work/odd names/$name")")
done
direct "$work/odd" "${odd_paths[@]}"
[ "$(cat "$work/odd.status")" = 0 ] ||
  problem "names with & ^ ! ( ) ; end with status $(cat "$work/odd.status"): $(tr '\r\n' '  ' <"$work/odd.stdout")"
for name in "${odd[@]}"; do
  cmp -s "$work/odd names/${name%%.*}.dxf" "$work/reference/1.dxf" ||
    problem "the drawing of '$name' is not the single run's"
done
# Names up to some 7,900 characters in all, short of the line's limit by the script's own name.
many=()
length=0
mkdir -p "$work/many models"
for n in $(seq 1 500); do
  name="a model with a long name to fill the command line, number $n.mdl"
  path=$(windows_path "$work/many models/$name")
  [ $((length + ${#path} + 3)) -lt 7900 ] || break
  length=$((length + ${#path} + 3))
  cp "$2" "$work/many models/$name"
  many+=("$path")
done
count=${#many[@]}
direct "$work/many" "${many[@]}"
[ "$(cat "$work/many.status")" = 0 ] ||
  problem "$count names end with status $(cat "$work/many.status"): $(tail -c 300 "$work/many.stdout")"
[ "$(find "$work/many models" -name '*.dxf' | wc -l)" = "$count" ] ||
  problem "of $count names, $(find "$work/many models" -name '*.dxf' | wc -l) were converted"
grep -q "$count models: $count converted" "$work/many.stdout" ||
  problem "$count names do not give $count models: $(tail -c 300 "$work/many.stdout")"
[ -z "$(ls -A "$work/temp")" ] || problem "a list file was left: $(ls -A "$work/temp")"

drop "$work/nothing" ''
[ "$(cat "$work/nothing.status")" = 2 ] ||
  problem "the script without arguments ends with status $(cat "$work/nothing.status"), not 2"
grep -q '^Drop model files or folders onto quelmor-batch.cmd' "$work/nothing.stdout" ||
  problem "the script without arguments gives no hint: $(tr '\r\n' '  ' <"$work/nothing.stdout")"

exit $problems
