#!/bin/sh
# Runs a Windows program under wine in place of a native one: standard input and output are the
# program's own; on standard error comes what wine and the program wrote there, less the loader's
# trace lines by which this script sees that the program was started.
#
# Usage: run-under-wine.sh LOADER PROGRAM.exe [ARGUMENT...]
#   LOADER  wine's loader for the program's architecture (wine64 for x86-64, wine for i686): a
#           64-bit program given to the 32-bit loader would be handed on through start.exe, one
#           more process, and one more way for the start to fail
# Environment:
#   WINE_RUN_LIMIT    seconds one attempt may take (default 60); then it is killed
#   WINE_RUN_LOG      file that receives wine's whole standard error of every attempt (appended)
#   WINE_RUN_RETRIES  file that receives a line for every attempt that wine did not start
#
# Wine's own messages go to standard error, except those of start.exe, which a 64-bit program
# given to the 32-bit loader would go through; with the loader of the program's architecture
# no attempt that wine did not start writes to standard output.
#
# Where wine did not start the program at all (no prefix, no server, a loader that failed, a run
# killed by the time limit before the program was loaded), the run is tried again, twice at
# most. A run in which the program was loaded is never tried again, whatever it gave.
set -u
loader=$1
program=$2
shift 2
limit=${WINE_RUN_LIMIT:-60}
log=${WINE_RUN_LOG:-}
name=${program##*/}
attempt_log=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -f "$attempt_log"' EXIT
# The loader traces every image that it maps; the program's own image is mapped before any of
# its code runs, and only in a process that wine has started.
WINEDEBUG=-all,+loaddll
export WINEDEBUG

attempt=1
while :; do
  # --foreground: on a terminal, the program stays in the terminal's foreground process group.
  timeout --foreground -k 5 "$limit" "$loader" "$program" "$@" 2>"$attempt_log"
  status=$?
  [ -n "$log" ] && { echo "--- attempt $attempt, status $status"; cat "$attempt_log"; } >>"$log"
  if grep -F -e "\\$name\" at " "$attempt_log" | grep -q -e ': native$'; then
    break
  fi
  if [ "$attempt" -ge 3 ]; then
    echo "run-under-wine: wine did not start $name in $attempt attempts" >>"$attempt_log"
    break
  fi
  if [ -n "${WINE_RUN_RETRIES:-}" ]; then
    reason=$(grep -v ':trace:loaddll:' "$attempt_log" | head -3 | tr '\n' ' ')
    [ "$status" = 124 ] && reason="killed after $limit s. $reason"
    # How far wine got: the last image that its loader mapped.
    last=$(grep -o 'Loaded L"[^"]*"' "$attempt_log" | tail -1 | sed 's/.*\\//; s/"$//')
    reason="$reason(last image loaded: ${last:-none}, $(grep -c 'Loaded L' "$attempt_log") in all)"
    echo "wine did not start $name${*:+ $*} in $(pwd) (attempt $attempt, status $status):" \
      "$reason; trying again" >>"$WINE_RUN_RETRIES"
  fi
  attempt=$((attempt + 1))
done
grep -v ':trace:loaddll:' "$attempt_log" >&2
exit "$status"
