#!/usr/bin/env bash
# The release check's part for the portable Linux archive: a static quelmor that needs no
# library, with its manual page, documents, example models, completions and THIRD-PARTY.txt
# (naming the C and C++ libraries linked in, with the C library's licence); it converts the
# examples, its completions offer its options, and unpacked by the README's install line into a
# home's ~/.local, zsh finds its completion after the README's line for zsh.
# usage: check_linux_archive.sh SOURCE_DIR VERSION WORK_DIR ARCHIVE.tar.gz
set -euo pipefail
src=$(realpath "$1") version=$2 work=$(realpath -m "$3") archive=$(realpath "$4")
source "$src/tests/packaging/common.sh"
name=quelmor-$version-linux-x86_64
mkdir -p "$work/linux"
tar -xzf "$archive" -C "$work/linux"
portable=$work/linux/$name
listing=$(cd "$portable" && find . -type f -printf '%P\n' | sort)
expected_listing=$( (printf '%s\n' bin/quelmor share/bash-completion/completions/quelmor \
  share/doc/quelmor/CHANGELOG.md share/doc/quelmor/LICENSE share/doc/quelmor/README.md \
  share/doc/quelmor/THIRD-PARTY.txt share/fish/vendor_completions.d/quelmor.fish \
  share/man/man1/quelmor.1 share/zsh/vendor-completions/_quelmor
  cd "$src/examples" && ls -- *.mdl | sed 's|^|share/doc/quelmor/examples/|') | sort)
[ "$listing" = "$expected_listing" ] || fail "$name.tar.gz holds:"$'\n'"$listing"
odd=$(tar -tvzf "$archive" | awk '$1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" ||
  $2 != "0/0"' | head -3)
[ -z "$odd" ] || fail "$name.tar.gz has entries of other modes or owners: $odd"
notices=$portable/share/doc/quelmor/THIRD-PARTY.txt
for component in 'GNU C Library' libstdc++ CLI11 nlohmann-json; do
  grep -q "^[0-9]*\. .*$component" "$notices" || fail "THIRD-PARTY.txt does not name $component"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$notices" ||
  fail "THIRD-PARTY.txt lacks the C library's licence"
# Linked statically: no dynamic section, so no library needed.
needed=$(readelf -d "$portable/bin/quelmor" 2>&1 | grep -c NEEDED || true)
[ "$needed" = 0 ] || fail "$name.tar.gz's quelmor needs $needed libraries"
if ldd "$portable/bin/quelmor" >"$work/ldd.txt" 2>&1 ||
  ! grep -q 'not a dynamic executable' "$work/ldd.txt"; then
  fail "$name.tar.gz's quelmor is dynamic: $(cat "$work/ldd.txt")"
fi
convert_examples "$src" "$portable/bin/quelmor" "$work" "$name.tar.gz's static quelmor"
bash "$src/tests/packaging/check_completions.sh" "$portable/bin/quelmor" \
  "$portable/share/bash-completion/completions/quelmor" \
  "$portable/share/zsh/vendor-completions/_quelmor" \
  "$portable/share/fish/vendor_completions.d/quelmor.fish" >"$work/completions.log" ||
  { cat "$work/completions.log"; fail "$name.tar.gz's completions"; }

# The README's install line, into a home of its own; then zsh, with the README's line for it.
install_line=$(grep -o -m1 "tar -xzf quelmor-VERSION-linux-x86_64.tar.gz -C ~/.local[^\`]*" "$src/README.md")
zsh_line=$(grep -o -m1 'fpath=([^)]*)' "$src/README.md")
if [ -z "$install_line" ] || [ -z "$zsh_line" ]; then
  fail "the README gives no install line for the archive, or no line for zsh's completion"
elif [ -n "$(missing_tools zsh)" ]; then
  unavailable "zsh not installed: its completion after the README's install line is not checked"
else
  home=$work/home
  mkdir -p "$home/.local"
  (cd "$(dirname "$archive")" && HOME=$home bash -c "${install_line//VERSION/$version}")
  found=$(HOME=$home ZDOTDIR=$home zsh -f -c \
    "$zsh_line; autoload -Uz compinit && compinit -u -d $home/.zcompdump; print \$_comps[quelmor]")
  [ "$found" = _quelmor ] || fail "after the README's install line and '$zsh_line', zsh" \
    "does not complete quelmor (it says '$found')"
  [ -x "$home/.local/bin/quelmor" ] || fail "the README's install line leaves no ~/.local/bin/quelmor"
  [ "$found" = _quelmor ] && note "unpacked by the README's install line, zsh completes quelmor" \
    "after '$zsh_line'"
fi
[ "$failed" = 0 ] && note "$name.tar.gz: its files, modes and notices as they should be"
exit "$failed"
