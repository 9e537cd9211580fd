#!/usr/bin/env bash
# The release check's part for the Debian package: its fields and files, its manual page, change
# logs and copyright file with the notices of what the binary carries (CLI11, nlohmann-json),
# lintian --pedantic with no tag at all, and its quelmor, unpacked by dpkg -x (the machine's own
# packages are not touched), converting the examples.
# usage: check_deb.sh SOURCE_DIR VERSION WORK_DIR PACKAGE.deb
# Environment: SOURCE_DATE_EPOCH (the manual page's date), QUELMOR_PACKAGE_CONTACT and
# QUELMOR_HOMEPAGE when the package was built with them.
set -euo pipefail
src=$(realpath "$1") version=$2 work=$(realpath -m "$3") deb=$(realpath "$4")
source "$src/tests/packaging/common.sh"
mkdir -p "$work"
field() { dpkg-deb --field "$deb" "$1"; }
dpkg-deb --info "$deb" >"$work/deb-info.txt" || fail "dpkg-deb --info cannot read $deb"
[ "$(field Package)" = quelmor ] || fail "the package's name is '$(field Package)'"
# Debian's spelling of the version: ~dev sorts before the release.
[ "$(field Version)" = "${version/-dev/~dev}" ] || fail "the package's version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "the package's architecture is '$(field Architecture)'"
grep -q 'libc6 (>= ' <<<"$(field Depends)" || fail "the package's Depends is '$(field Depends)'"
[ -z "${QUELMOR_PACKAGE_CONTACT:-}" ] || [ "$(field Maintainer)" = "$QUELMOR_PACKAGE_CONTACT" ] ||
  fail "the package's Maintainer is '$(field Maintainer)'"
[ -z "${QUELMOR_HOMEPAGE:-}" ] || [ "$(field Homepage)" = "$QUELMOR_HOMEPAGE" ] ||
  fail "the package's Homepage is '$(field Homepage)'"
# The lintian override comes only with a binary that lintian would take for an unfortified one.
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' |
  grep -v -x './usr/share/lintian/overrides/quelmor' || true)
expected_contents=$(printf './usr/%s\n' bin/quelmor \
  share/bash-completion/completions/quelmor share/doc/quelmor/README.md \
  share/doc/quelmor/changelog.Debian.gz share/doc/quelmor/changelog.gz \
  share/doc/quelmor/copyright share/fish/vendor_completions.d/quelmor.fish \
  share/man/man1/quelmor.1.gz share/zsh/vendor-completions/_quelmor)
[ "$contents" = "$expected_contents" ] || fail "the package holds:"$'\n'"$contents"
# Every folder rwxr-xr-x, whatever the umask it was built under.
odd=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" {print $1, $6}')
[ -z "$odd" ] || fail "the package has folders of other modes: $odd"
unpacked=$work/deb-root
dpkg -x "$deb" "$unpacked"
doc=$unpacked/usr/share/doc/quelmor
zcat "$unpacked/usr/share/man/man1/quelmor.1.gz" |
  grep -q -F ".TH QUELMOR 1 \"$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)\" \"quelmor $version\"" ||
  fail "the package's manual page does not carry the release's date and version $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" || fail "the copyright file is not in Debian's format"
for name in CLI11 nlohmann-json; do
  grep -q "^ [0-9]*\. .*$name" "$doc/copyright" || fail "the copyright file does not name $name"
done
cmp -s <(zcat "$doc/changelog.gz") "$src/CHANGELOG.md" || fail "changelog.gz is not the upstream change log"
[ "$failed" = 0 ] && note "$(basename "$deb"): its fields, files, folders' modes and notices"
convert_examples "$src" "$unpacked/usr/bin/quelmor" "$work" "the Debian package's quelmor"
if [ -n "$(missing_tools lintian)" ]; then
  unavailable "lintian not installed: the Debian package is not checked by it"
else
  # Every tag counts, down to the pedantic and informational ones, but one: the optimiser keeps a
  # long literal as pieces (32 bytes of "...lists the options" in the data, the rest in the
  # code), and lintian reads such a piece's cut word ("optio") as a misspelling. The texts the
  # program prints are compared whole by the end-to-end tests instead.
  lintian --pedantic --display-info --display-experimental \
    --suppress-tags spelling-error-in-binary "$deb" 2>&1 |
    grep -v '^running with root privileges' >"$work/lintian.log" || true
  if [ -s "$work/lintian.log" ]; then
    cat "$work/lintian.log"
    fail "lintian has tags for $(basename "$deb")"
  else
    note "lintian (pedantic, info, experimental) finds nothing in $(basename "$deb")"
  fi
fi
exit "$failed"
