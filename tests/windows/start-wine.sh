#!/usr/bin/env bash
# Makes the wine prefix in $WINEPREFIX and starts the one wine server that every run shares,
# then sees whether a 32-bit build runs. The wine comparison's set-up (prepare-wine.sh) and the
# release check's runs of the Windows zips (tests/packaging/check_windows_zips.sh) both start
# wine so.
# Leaves WORK/ready-x86-64, and WORK/ready-i686 where wine has its 32-bit half (wine32); wine's
# messages are in WORK/wineboot.log and WORK/wine32-probe.log.
# Usage: start-wine.sh WORK LOADER_X86_64 LOADER_I686 [I686_QUELMOR_EXE]
#   I686_QUELMOR_EXE  the 32-bit build that the probe runs; without it, there is no probe
# Exits 1 where wine cannot make its prefix or start its server, and, under CI, where the
# 32-bit build does not run.
set -euo pipefail
work=$1 loader_x86_64=$2 loader_i686=$3 exe_i686=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
note() { printf '%s\n' "$*" >&2; }
mkdir -p "$work" "$WINEPREFIX"

# The prefix is made once, before the first run, and left to settle: wineboot starts services
# that go on writing the prefix after it returns. `wineserver -w` waits for the server that
# served them, which ends once they have all ended; only then is the prefix complete on disk.
if ! { setsid -w timeout 300 "$loader_x86_64" wineboot --init </dev/null &&
  timeout 300 wineserver -w; } >"$work/wineboot.log" 2>&1; then
  note "FAIL: wine could not create its prefix"
  cat "$work/wineboot.log" >&2
  exit 1
fi
# One server for every run, started before the first: a server that ends when its last
# program has ended would now and then be ending while the next run starts.
if ! timeout 60 wineserver -p </dev/null >>"$work/wineboot.log" 2>&1; then
  note "FAIL: the wine server did not start"
  cat "$work/wineboot.log" >&2
  exit 1
fi
touch "$work/ready-x86-64"
[ -n "$exe_i686" ] || exit 0

# i686 where wine has its 32-bit half, which CI must have.
WINE_RUN_LOG=$work/wine32-probe.log setsid -w "$here/run-under-wine.sh" \
  "$loader_i686" "$exe_i686" </dev/null >"$work/wine32-probe.out" 2>&1 || true
if grep -q 'Usage QUELMOR' "$work/wine32-probe.out"; then
  touch "$work/ready-i686"
elif [ "${CI:-}" = true ]; then
  note "FAIL: the i686 build does not run under wine: wine32 is missing (tools/install-deps adds it in CI)"
  cat "$work/wine32-probe.log" >&2 || true
  exit 1
else
  note "the i686 build is not run: this wine has no 32-bit half (wine32; tools/install-deps --wine32)"
fi
