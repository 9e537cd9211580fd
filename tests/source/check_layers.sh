#!/usr/bin/env bash
# The folders of src/ are layers: a file may include headers of its own folder and of the
# folders listed for it below, nothing else. So every arrow between two folders runs one way:
#   base <- dxf <- model <- single, dxf <- mesh <- batch, base <- platform <- io <- options <- single,
#   and single <- batch <- cli: the plain output pieces (io) below the words of the command line
#   (options), the single run above both, the batch mode above the single run, and the program's
#   entry (cli) at the top.
# The page's converter (web/wasm) stands over the conversion's layers, without the platform
# layer: the page's worker is its only contact with the outside.
# Usage: check_layers.sh ROOT (the project's folder), or check_layers.sh --self-test (shows that
# the check fails on an include against the order and on a folder it does not know).
set -euo pipefail

declare -A allowed=(
  [base]="base"
  [dxf]="dxf base"
  [model]="model dxf base"
  [mesh]="mesh dxf base"
  [platform]="platform base"
  [io]="io platform base"
  [options]="options io platform base"
  [single]="single options io model dxf platform base"
  [batch]="batch single options io model mesh dxf platform base"
  [cli]="cli batch single options io platform base"
  [web/wasm]="model mesh dxf base"
)

check() {
  local root=$1 failed=0 file folder included
  while IFS= read -r file; do
    case $file in
      "$root"/web/wasm/*) folder=web/wasm ;;
      *)
        folder=${file#"$root"/src/}
        folder=${folder%%/*}
        ;;
    esac
    if [ -z "${allowed[$folder]+set}" ]; then
      echo "$file: the folder $folder is not a known layer"
      failed=1
      continue
    fi
    # Only the project's own headers, included by folder: "folder/name.h".
    while IFS= read -r included; do
      case " ${allowed[$folder]} " in
        *" $included "*) ;;
        *)
          echo "$file: includes $included/, against the layer order ($folder may include: ${allowed[$folder]})"
          failed=1
          ;;
      esac
    done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' "$file")
  done < <({
    find "$root/src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cc' \)
    [ ! -d "$root/web/wasm" ] || find "$root/web/wasm" -type f \( -name '*.h' -o -name '*.cc' \)
  } | sort)
  return $failed
}

if [ "${1:-}" = --self-test ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/src/base" "$scratch/src/model" "$scratch/web/wasm"
  printf '#include "base/a.h"\n' >"$scratch/src/model/m.h"
  printf '#include <cstdint>\n#include "base/b.h"\n' >"$scratch/src/base/a.h"
  printf '#include "model/m.h"\n#include "page.h"\n' >"$scratch/web/wasm/w.cc"
  check "$scratch" >/dev/null || { echo "a tree in order was refused"; exit 1; }
  printf '#include "model/m.h"\n' >"$scratch/src/base/b.h"
  if check "$scratch" >/dev/null; then echo "an include from base into model passed"; exit 1; fi
  rm "$scratch/src/base/b.h"
  printf '#include "platform/p.h"\n' >"$scratch/web/wasm/p.cc"
  if check "$scratch" >/dev/null; then echo "the page's converter reached the platform"; exit 1; fi
  rm "$scratch/web/wasm/p.cc"
  mkdir -p "$scratch/src/single" "$scratch/src/batch"
  printf '#include "batch/b.h"\n' >"$scratch/src/single/s.cc"
  if check "$scratch" >/dev/null; then echo "the single run reached the batch mode"; exit 1; fi
  rm "$scratch/src/single/s.cc"
  mkdir "$scratch/src/stray" && printf '\n' >"$scratch/src/stray/s.h"
  if check "$scratch" >/dev/null; then echo "an unknown folder passed"; exit 1; fi
  exit 0
fi

check "$1"
