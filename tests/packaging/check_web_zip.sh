#!/usr/bin/env bash
# The release check's part for the browser page's zip: what index.html names is there, the page
# shows the version, a short README.txt and the licence are beside it, no source map is, and
# THIRD-PARTY.txt, one title over sections numbered 1, 2, ..., names the emscripten runtime and
# libc++ and holds the licence of every npm package that the lock file bundles into it.
# usage: check_web_zip.sh SOURCE_DIR VERSION WORK_DIR ZIP
set -euo pipefail
src=$(realpath "$1") version=$2 work=$(realpath -m "$3") zip=$(realpath "$4")
source "$src/tests/packaging/common.sh"
name=quelmor-web-$version
mkdir -p "$work/web"
unzip -q "$zip" -d "$work/web"
page=$work/web/$name
if [ ! -f "$page/index.html" ]; then
  fail "$name.zip has no $name/index.html"
else
  # Every file that the page names by a relative path is in the zip.
  grep -o -E '(src|href)="[^"#?]*' "$page/index.html" | sed 's/^[a-z]*="//' |
    grep -v -E '^([a-z]+:|//|$)' | while read -r ref; do
    [ -e "$page/${ref#/}" ] || echo "$ref"
  done >"$work/web-missing.txt"
  [ ! -s "$work/web-missing.txt" ] ||
    fail "$name.zip lacks what index.html names: $(tr '\n' ' ' <"$work/web-missing.txt")"
  grep -q -F "<span id=\"version\">$version</span>" "$page/index.html" ||
    fail "$name.zip's page does not show version $version"
fi
for text in LICENSE.txt README.txt THIRD-PARTY.txt; do
  [ -f "$page/$text" ] || fail "$name.zip has no $text"
done
grep -q -F "quelmor $version" "$page/README.txt" || fail "$name.zip's README.txt does not name $version"
maps=$(cd "$page" && find . \( -name '*.map' -print \) -o \( -type f -exec grep -l sourceMappingURL {} + \) |
  head -3 || true)
[ -z "$maps" ] || fail "$name.zip holds source maps or points to them: $maps"
for component in 'emscripten runtime' 'libc++'; do
  grep -q -F "$component" "$page/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt does not name $component"
done
# One heading structure: a single title over the whole text (a line underlined with "="), and
# sections numbered from 1 without a gap (a line "N. name" underlined with "-"), the npm
# packages' numbered on from the other components'. For every package that the lock file
# installs for the page (not for its development), its section gives its name and version, and
# the very text of the licence file it ships.
if ! /usr/bin/python3 - "$src/web" "$page/THIRD-PARTY.txt" >"$work/web-notices.txt" <<'PY'; then
import json, os, re, sys
web, notices = sys.argv[1], sys.argv[2]
text = open(notices, encoding="utf-8").read() if os.path.exists(notices) else ""
lines = text.split("\n")
underlined = [(lines[i], lines[i + 1][0]) for i in range(len(lines) - 1)
              if lines[i] and re.fullmatch(r"=+|-+", lines[i + 1])
              and len(lines[i + 1]) == len(lines[i])]
titles = [line for line, rule in underlined if rule == "="]
if len(titles) != 1 or not lines[0] or (lines[0], "=") not in underlined:
    print(f"titles: {titles}, where one opens the text")
numbers = [re.match(r"(\d+)\. ", line) for line, rule in underlined if rule == "-"]
if None in numbers or [int(m.group(1)) for m in numbers] != list(range(1, len(numbers) + 1)):
    print(f"sections: {[line for line, rule in underlined if rule == '-']}")
lock = json.load(open(os.path.join(web, "package-lock.json")))
for path, entry in sorted(lock["packages"].items()):
    if not path.startswith("node_modules/") or entry.get("dev"):
        continue
    name = path.split("node_modules/")[-1]
    if f"\nVersion: npm's package {name} {entry['version']} (" not in text:
        print(f"{name} {entry['version']} is not named")
        continue
    folder = os.path.join(web, path)
    licences = [f for f in os.listdir(folder) if re.match(r"(licen[cs]e|copying)", f, re.I)]
    if not any(open(os.path.join(folder, f), encoding="utf-8").read().replace("\r\n", "\n").strip()
               in text for f in licences):
        print(f"{name}: its licence text is not there")
PY
  fail "$name.zip's THIRD-PARTY.txt cannot be read"
fi
[ ! -s "$work/web-notices.txt" ] ||
  fail "$name.zip's THIRD-PARTY.txt: $(tr '\n' ';' <"$work/web-notices.txt")"
[ "$failed" = 0 ] && note "$name.zip: the page, its README, licence and notices, no source map"
exit "$failed"
