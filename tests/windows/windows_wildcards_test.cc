#include "platform/windows_wildcards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quelmor::platform {
namespace {

struct FindCase {
  const char* argument;
  std::optional<std::pair<std::string, std::string>> folderAndPattern;
};

TEST(FindWildcard, TakesOnlyTheLastPartAsAPattern) {
  const FindCase cases[] = {
      {"*.mdl", {{"", "*.mdl"}}},
      {"cub?.mdl", {{"", "cub?.mdl"}}},
      {R"(models\*.mdl)", {{R"(models\)", "*.mdl"}}},
      {"models/sub/*", {{"models/sub/", "*"}}},
      {R"(C:*.MDL)", {{"C:", "*.MDL"}}},
      {R"(C:\My Models\cube ?.mdl)", {{R"(C:\My Models\)", "cube ?.mdl"}}},
      // The "\\?\" prefix is a folder part: its question mark is no wildcard.
      {R"(\\?\C:\models\*.mdl)", {{R"(\\?\C:\models\)", "*.mdl"}}},
      {R"(\\?\C:\models\cube.mdl)", std::nullopt},
      // A wildcard in a folder part alone leaves the argument as written.
      {R"(mod*\cube.mdl)", std::nullopt},
      {"cube.mdl", std::nullopt},
      {"", std::nullopt},
      {R"(models\)", std::nullopt},
  };
  for (const FindCase& c : cases) {
    const std::optional<WildcardArgument> found = FindWildcard(c.argument);
    ASSERT_EQ(found.has_value(), c.folderAndPattern.has_value()) << c.argument;
    if (found) {
      EXPECT_EQ(found->folder, c.folderAndPattern->first) << c.argument;
      EXPECT_EQ(found->pattern, c.folderAndPattern->second) << c.argument;
    }
  }
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MatchesWildcard, StarQuestionMarkAndCaseAsWindowsHasThem) {
  const MatchCase cases[] = {
      // A star is any run of characters, none included, dots included.
      {"*", "cube.mdl", true},
      {"*.mdl", "cube.mdl", true},
      {"*.mdl", ".mdl", true},
      {"*.mdl", "part.a.mdl", true},
      {"*.mdl", "cube.mdlx", false},
      {"*.mdl", "cube.md", false},
      {"c*e.mdl", "ce.mdl", true},
      {"c*e.mdl", "cube.mdl", true},
      {"c*e.mdl", "cubes.mdl", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"**.mdl", "cube.mdl", true},
      // A star that fails is retried further on: the last "ab" ends the name.
      {"*ab", "aab", true},
      {"*ab", "aabab", true},
      {"*ab", "aaba", false},
      // A question mark is exactly one character.
      {"cub?.mdl", "cube.mdl", true},
      {"cub?.mdl", "cub.mdl", false},
      {"cub?.mdl", "cubes.mdl", false},
      {"????", "cube", true},
      {"????", "cub", false},
      // One character is a code point, also beyond 16 bits (U+1F600 is a surrogate pair).
      {"?.mdl", "é.mdl", true},
      {"?.mdl", "😀.mdl", true},
      {"??.mdl", "😀.mdl", false},
      // A final ".*" also matches where the name ends: "*.*" is every name.
      {"*.*", "cube", true},
      {"*.*", "cube.mdl", true},
      {"cube.*", "cube", true},
      {"cube.*", "cube.mdl", true},
      {"cube.*", "cubes", false},
      {"*.", "cube", false},
      // Case is ignored: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, Armenian and
      // fullwidth Latin letters match their capitals, both ways round.
      {"*.MDL", "cube.mdl", true},
      {"*.mdl", "CUBE.MDL", true},
      {"C?BE.mdl", "cube.Mdl", true},
      {"wÜrfel.mdl", "WüRFEL.mdl", true},
      {"ÿ", "Ÿ", true},
      {"Łódź", "łÓDŹ", true},
      {"Σφαίρα", "σΦΑΊΡΑ", true},
      {"ς", "Σ", true},  // the final sigma
      {"куб", "КУБ", true},
      {"ёж", "ЁЖ", true},
      {"ա", "Ա", true},
      {"ａ", "Ａ", true},
      {"ạ", "Ạ", true},
      // Letters without a simple capital pair, and signs, match only themselves.
      {"ß", "SS", false},
      {"÷", "×", false},
      {"ı", "I", false},  // the dotless i
      {"é", "e", false},
      {"a-b_c", "A-B_C", true},
      {"[a]", "a", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches)
        << "pattern " << c.pattern << ", name " << c.name;
  }
}

TEST(CapitalsOfName, GiveOneSpellingForNamesThatWindowsTakesForOneFile) {
  EXPECT_EQ(CapitalsOfName(R"(C:\Models\würfel Σφαίρα.dxf)"), R"(C:\MODELS\WÜRFEL ΣΦΑΊΡΑ.DXF)");
  EXPECT_EQ(CapitalsOfName("ёж 😀 ß"), "ЁЖ 😀 ß");
  EXPECT_EQ(CapitalsOfName("ÿ"), CapitalsOfName("Ÿ"));
  EXPECT_NE(CapitalsOfName("ı"), CapitalsOfName("I"));
}

TEST(ExpandWildcard, GivesTheMatchingEntriesSortedBehindTheFolderAsWritten) {
  const WildcardArgument argument{R"(My Models\)", "*.mdl"};
  EXPECT_EQ(ExpandWildcard(argument, {".", "..", "ship.MDL", "b.txt", "Cube.mdl", "a.mdl",
                                      "sub.mdl", "notes.mdl.txt"}),
            (std::vector<std::string>{R"(My Models\a.mdl)", R"(My Models\Cube.mdl)",
                                      R"(My Models\ship.MDL)", R"(My Models\sub.mdl)"}));
  // "." and ".." are never among the matches, even of a pattern that would take them.
  EXPECT_EQ(ExpandWildcard({"", ".*"}, {".", "..", ".hidden"}),
            (std::vector<std::string>{".hidden"}));
  EXPECT_EQ(ExpandWildcard({"C:", "*"}, {"x.mdl"}), (std::vector<std::string>{"C:x.mdl"}));
  EXPECT_TRUE(ExpandWildcard(argument, {"a.txt", "b.dxf"}).empty());
  EXPECT_TRUE(ExpandWildcard(argument, {}).empty());
}

// The order of a folder's entries on Windows: case plays no part, as in Explorer; names that
// differ in case alone come in byte order, the same on every run.
TEST(SortNamesIgnoringCase, OrdersByCapitalsThenBytes) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> sorted;
  } cases[] = {
      {{"B.MDL", "a.mdl", "C.mdl"}, {"a.mdl", "B.MDL", "C.mdl"}},
      {{"b.mdl", "B.mdl", "A.mdl", "a.mdl"}, {"A.mdl", "a.mdl", "B.mdl", "b.mdl"}},
      {{"zebra.mdl", "Ärger.mdl", "apfel.mdl"}, {"apfel.mdl", "zebra.mdl", "Ärger.mdl"}},
      {{"würfel 2.mdl", "WÜRFEL 1.mdl", "Würfel 3.mdl"},
       {"WÜRFEL 1.mdl", "würfel 2.mdl", "Würfel 3.mdl"}},
      {{"part10.mdl", "part2.mdl", "Part1.mdl"}, {"Part1.mdl", "part10.mdl", "part2.mdl"}},
      {{"ab", "AB", "a", "Ab"}, {"a", "AB", "Ab", "ab"}},
      {{}, {}},
  };
  for (auto c : cases) {
    SortNamesIgnoringCase(c.names);
    EXPECT_EQ(c.names, c.sorted);
  }
}

}  // namespace
}  // namespace quelmor::platform
