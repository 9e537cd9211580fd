#!/usr/bin/env bash
# The version that a build carries (cmake/version.cmake), case by case, in a scratch project
# that includes it: its git history is built up step by step, and at each step the version is
# read from a configured build of the checkout and of the tree that `git archive` gives (no .git,
# cmake/source-commit.txt filled in), which must agree.
# usage: check_version.sh SOURCE_DIR CMAKE
set -euo pipefail
src=$(realpath "$1") cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
repo=$work/repo
mkdir -p "$repo/cmake"
cp "$src/cmake/version.cmake" "$repo/cmake/"
# The record as committed; in an unpacked source archive, where git filled it in, its lines as
# git archive found them.
sed -E 's/^commit: [0-9a-f]+$/commit: $Format:%H$/; s/^time: [0-9]+$/time: $Format:%ct$/;
  s/^describe: .*$/describe: $Format:%(describe:match=v[0-9]*,abbrev=12)$/' \
  "$src/cmake/source-commit.txt" >"$repo/cmake/source-commit.txt"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(t VERSION 2.0.0 LANGUAGES NONE)\ninclude(cmake/version.cmake)\n' \
  >"$repo/CMakeLists.txt"
echo 'cmake/source-commit.txt export-subst' >"$repo/.gitattributes"
changelog() { printf '# Changelog\n\n## [%s]\n\n- a change\n\n## [1.0.0] - 2026-01-01\n' "$1" >"$repo/CHANGELOG.md"; }
git_() { git -C "$repo" -c user.name=t -c user.email=t@t.invalid -c tag.gpgSign=false "$@"; }
version_of() {  # tree build
  rm -rf "$2"
  "$cmake" -S "$1" -B "$2" >/dev/null 2>&1 || { echo "(configuring failed)"; return; }
  cat "$2/version.txt"
}
expect() {  # pattern what
  local checkout archived
  checkout=$(version_of "$repo" "$work/build")
  rm -rf "$work/archived" && mkdir "$work/archived"
  git -C "$repo" archive HEAD | tar -x -C "$work/archived"
  archived=$(version_of "$work/archived" "$work/build-archived")
  [[ $checkout =~ ^$1$ ]] || fail "$2: the checkout builds $checkout"
  [ "$archived" = "$checkout" ] || fail "$2: the checkout builds $checkout, its archive $archived"
}
hash='[0-9a-f]{12}'

git -C "$repo" init -q
changelog Unreleased
git_ add -A && git_ commit -q -m one
expect "2\.0\.0-dev\+g$hash" "no tag at all"
git_ tag -a v1.0.0 -m 1.0.0
echo >>"$repo/CHANGELOG.md" && git_ commit -q -am two
echo >>"$repo/CHANGELOG.md" && git_ commit -q -am three
expect "2\.0\.0-dev\.2\+g$hash" "two commits after v1.0.0"
git_ tag -a v2.0.0 -m 2.0.0
expect "2\.0\.0-dev\.0\+g$hash" "tagged v2.0.0, the change log's top section still Unreleased"
git_ tag -d v2.0.0 >/dev/null
changelog 2.0.0
git_ commit -q -am "Release 2.0.0" && git_ tag -a v2.0.0 -m 2.0.0
expect '2\.0\.0' "tagged v2.0.0 with the change log's top section 2.0.0"
# A shallow clone of the tagged commit without its tags.
git clone -q --depth 1 --no-tags "file://$repo" "$work/shallow"
shallow=$(version_of "$work/shallow" "$work/build-shallow")
[[ $shallow =~ ^2\.0\.0-dev\+g$hash$ ]] || fail "a shallow clone without tags builds $shallow"
# A copy of the tree that neither git nor an archive tells about.
mkdir "$work/plain" && cp -r "$repo/cmake" "$repo/CMakeLists.txt" "$repo/CHANGELOG.md" "$work/plain/"
plain=$(version_of "$work/plain" "$work/build-plain")
[ "$plain" = 2.0.0-dev ] || fail "a tree without git or an archive's record builds $plain"
[ "$failed" = 0 ] && echo "every case builds its version, in the checkout and in its archive"
exit "$failed"
