#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a user gets: the converter in bin/,
# runnable and telling its version; its manual page in share/man/man1/, naming the project's
# version and a release date, rendering without warnings and with all its sections; the README,
# change log and licence in share/doc/quelmor/; the completions for bash, zsh and fish.
# usage: check_install.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1
build=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
binary="$prefix/bin/quelmor"
page="$prefix/share/man/man1/quelmor.1"
if [ ! -x "$binary" ]; then
  fail "no executable $binary"
else
  # No argument: the usage message and status 1; without a terminal it does not wait for a key.
  status=0
  usage=$(cd "$prefix" && setsid "$binary" </dev/null 2>&1) || status=$?
  [ "$status" = 1 ] || fail "the installed converter without an argument exits $status, not 1"
  [ "$usage" = $'Usage QUELMOR file.MDL\r' ] || fail "the installed converter prints '$usage'"
  # --version names the version that the manual page names, from the same project().
  status=0
  shown=$(cd "$prefix" && "$binary" --version </dev/null 2>&1) || status=$?
  [ "$status" = 0 ] || fail "the installed converter's --version exits $status, not 0"
  [ "$shown" = "quelmor $version" ] || fail "the installed converter's --version prints '$shown'"
fi
if [ ! -f "$page" ]; then
  fail "no manual page $page"
else
  grep -qx ".TH QUELMOR 1 \"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\" \"quelmor $version\" \"User Commands\"" \
    "$page" || fail "the manual page's title line does not name a date and version $version"
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
      "SEE ALSO" "REPORTING BUGS"; do
      grep -qx "$heading" <<<"$text" || fail "the rendered manual page has no $heading section"
    done
  fi
fi
for file in share/doc/quelmor/README.md share/doc/quelmor/CHANGELOG.md share/doc/quelmor/LICENSE \
  share/bash-completion/completions/quelmor share/zsh/vendor-completions/_quelmor \
  share/fish/vendor_completions.d/quelmor.fish; do
  [ -s "$prefix/$file" ] || fail "no $file"
done
[ $failed = 0 ] && echo "installs bin/quelmor, its manual page, documents and completions (version $version)"
exit $failed
