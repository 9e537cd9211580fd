#include "platform/windows_wildcards.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/wide_text.h"

namespace quelmor::platform {

namespace {

constexpr std::string_view kSeparators = "\\/:";

// A letter's capital where a small letter pairs with one capital by a fixed rule; every other
// character is its own. These are the pairs that the upper-case tables of the Windows file
// systems hold for these alphabets (ß, the dotless i and the long s have no capital there).
char32_t Capital(char32_t c) {
  // In these ranges the capitals and small letters alternate, the capital first when
  // `odd_capitals` is false.
  const auto alternating = [c](char32_t first, char32_t last, bool odd_capitals) {
    return c >= first && c <= last && (c % 2 == 1) != odd_capitals;
  };
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;  // U+00F7 is the division sign
  if (c == 0xFF) return 0x178;
  if (alternating(0x100, 0x12F, false) || alternating(0x132, 0x137, false) ||
      alternating(0x14A, 0x177, false) || alternating(0x460, 0x481, false) ||
      alternating(0x48A, 0x4BF, false) || alternating(0x4D0, 0x52F, false) ||
      alternating(0x1E00, 0x1E95, false) || alternating(0x1EA0, 0x1EFF, false)) {
    return c - 1;
  }
  if (alternating(0x139, 0x148, true) || alternating(0x179, 0x17E, true) ||
      alternating(0x4C1, 0x4CE, true)) {
    return c - 1;
  }
  // Greek.
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3C2) return 0x3A3;  // the final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c == 0x4CF) return 0x4C0;
  // Armenian, and fullwidth Latin.
  if (c >= 0x561 && c <= 0x586) return c - 0x30;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

// The text's characters as capitals: UTF-8 to UTF-16 as the file system has the name, then
// code points, a surrogate pair counting as one.
std::u32string Capitals(std::string_view utf8) {
  const std::u16string wide = WideFromUtf8(utf8);
  std::u32string capitals;
  capitals.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    capitals.push_back(Capital(c));
  }
  return capitals;
}

// `*` and `?` over code points. A `*` that fails is retried one character further on from the
// last `*` only: an earlier `*` could not do better, so the work stays linear in practice.
bool Matches(std::u32string_view pattern, std::u32string_view name) {
  constexpr std::size_t kNone = std::u32string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = kNone;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<WildcardArgument> FindWildcard(std::string_view argument) {
  const std::size_t last_separator = argument.find_last_of(kSeparators);
  const std::size_t pattern_start =
      last_separator == std::string_view::npos ? 0 : last_separator + 1;
  const std::string_view pattern = argument.substr(pattern_start);
  if (pattern.find_first_of("*?") == std::string_view::npos) return std::nullopt;
  return WildcardArgument{std::string(argument.substr(0, pattern_start)), std::string(pattern)};
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const std::u32string capital_pattern = Capitals(pattern);
  const std::u32string capital_name = Capitals(name);
  if (Matches(capital_pattern, capital_name)) return true;
  // A final ".*" matches the end of the name too, as in the Windows shells.
  const std::u32string_view shorter(capital_pattern);
  return shorter.size() >= 2 && shorter.substr(shorter.size() - 2) == U".*" &&
         Matches(shorter.substr(0, shorter.size() - 2), capital_name);
}

std::string CapitalsOfName(std::string_view name) {
  std::u16string capitals;
  for (const char32_t c : Capitals(name)) {
    if (c >= 0x10000) {
      capitals.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      capitals.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      capitals.push_back(static_cast<char16_t>(c));
    }
  }
  return Utf8FromWide(capitals);
}

void SortNamesIgnoringCase(std::vector<std::string>& names) {
  // Each name's capitals made once, not at every comparison.
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) {
    std::string capitals = CapitalsOfName(name);
    keyed.emplace_back(std::move(capitals), std::move(name));
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::vector<std::string> ExpandWildcard(const WildcardArgument& argument,
                                        std::vector<std::string> names) {
  std::erase_if(names, [&](const std::string& name) {
    return name == "." || name == ".." || !MatchesWildcard(argument.pattern, name);
  });
  SortNamesIgnoringCase(names);
  for (std::string& name : names) name.insert(0, argument.folder);
  return names;
}

}  // namespace quelmor::platform
