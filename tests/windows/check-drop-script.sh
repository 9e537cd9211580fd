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

drop() {  # out-prefix keys arguments...
  local out=$1 keys=$2
  shift 2
  DROP_ARGUMENTS=
  local argument
  for argument in "$@"; do
    DROP_ARGUMENTS+="${DROP_ARGUMENTS:+ }\"$argument\""
  done
  export DROP_ARGUMENTS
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

drop "$work/nothing" ''
[ "$(cat "$work/nothing.status")" = 2 ] ||
  problem "the script without arguments ends with status $(cat "$work/nothing.status"), not 2"
grep -q '^Drop model files or folders onto quelmor-batch.cmd' "$work/nothing.stdout" ||
  problem "the script without arguments gives no hint: $(tr '\r\n' '  ' <"$work/nothing.stdout")"

exit $problems
