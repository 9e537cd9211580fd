#!/usr/bin/env bash
# The folders of src/ are layers: a file may include headers of its own folder and of the
# folders listed for it below, nothing else. So every arrow between two folders runs one way:
#   base <- dxf <- model <- driver, dxf <- mesh <- driver, and base <- platform <- driver.
# Usage: check_layers.sh SRC_DIR, or check_layers.sh --self-test (shows that the check fails on
# an include against the order and on a folder it does not know).
set -euo pipefail

declare -A allowed=(
  [base]="base"
  [dxf]="dxf base"
  [model]="model dxf base"
  [mesh]="mesh dxf base"
  [platform]="platform base"
  [driver]="driver model mesh dxf platform base"
)

check() {
  local src=$1 failed=0 file folder included
  while IFS= read -r file; do
    folder=${file#"$src"/}
    folder=${folder%%/*}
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
  done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cc' \) | sort)
  return $failed
}

if [ "${1:-}" = --self-test ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/base" "$scratch/model"
  printf '#include "base/a.h"\n' >"$scratch/model/m.h"
  printf '#include <cstdint>\n#include "base/b.h"\n' >"$scratch/base/a.h"
  check "$scratch" >/dev/null || { echo "a tree in order was refused"; exit 1; }
  printf '#include "model/m.h"\n' >"$scratch/base/b.h"
  if check "$scratch" >/dev/null; then echo "an include from base into model passed"; exit 1; fi
  rm "$scratch/base/b.h"
  mkdir "$scratch/stray" && printf '\n' >"$scratch/stray/s.h"
  if check "$scratch" >/dev/null; then echo "an unknown folder passed"; exit 1; fi
  exit 0
fi

check "$1"
