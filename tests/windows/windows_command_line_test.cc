#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wide_text.h"

namespace quelmor::platform {
namespace {

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitWindowsCommandLine(WideFromUtf8(line))) {
    arguments.push_back(Utf8FromWide(argument));
  }
  return arguments;
}

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

TEST(SplitWindowsCommandLine, FollowsTheRuntimeRules) {
  const SplitCase cases[] = {
      // Blanks and tabs separate, runs of them count once, leading and trailing ones vanish.
      {"q.exe cube.mdl", {"q.exe", "cube.mdl"}},
      {"q.exe \t  cube.mdl\t ", {"q.exe", "cube.mdl"}},
      {"q.exe", {"q.exe"}},
      {"q.exe   ", {"q.exe"}},
      {"q.exe a b", {"q.exe", "a", "b"}},
      // Quotes group and are removed, also in the middle of an argument.
      {R"(q.exe "C:\My Models\cube.mdl")", {"q.exe", R"(C:\My Models\cube.mdl)"}},
      {R"(q.exe C:"\My Models"\cube.mdl)", {"q.exe", R"(C:\My Models\cube.mdl)"}},
      {R"(q.exe "a b)", {"q.exe", "a b"}},
      // Two quotes with nothing between them are an empty argument, which counts.
      {R"(q.exe "")", {"q.exe", ""}},
      {R"(q.exe "" "")", {"q.exe", "", ""}},
      {R"(q.exe a "" b)", {"q.exe", "a", "", "b"}},
      // Inside quotes, a doubled quote is a literal one and the quoted stretch goes on.
      {R"(q.exe "a""b c")", {"q.exe", R"(a"b c)"}},
      {R"(q.exe a"b"" c d)", {"q.exe", R"(ab" c d)"}},
      {R"(q.exe """")", {"q.exe", R"(")"}},
      // Backslashes: literal unless before a quote; 2n then a quote give n and a delimiter,
      // 2n + 1 then a quote give n and a literal quote.
      {R"(q.exe a\\b d"e f"g h)", {"q.exe", R"(a\\b)", "de fg", "h"}},
      {R"(q.exe a\\\"b c d)", {"q.exe", R"(a\"b)", "c", "d"}},
      {R"(q.exe a\\\\"b c" d e)", {"q.exe", R"(a\\b c)", "d", "e"}},
      {R"(q.exe C:\"My Models"\cube.mdl)", {"q.exe", R"(C:"My)", R"(Models\cube.mdl)"}},
      {R"(q.exe "ab\"c" "\\" d)", {"q.exe", R"(ab"c)", R"(\)", "d"}},
      {R"(q.exe C:\models\ x)", {"q.exe", R"(C:\models\)", "x"}},
      {R"(q.exe "C:\models\\" x)", {"q.exe", R"(C:\models\)", "x"}},
      {R"(q.exe end\\)", {"q.exe", R"(end\\)"}},
      // Wildcards are ordinary characters.
      {"q.exe *.mdl cub?.mdl", {"q.exe", "*.mdl", "cub?.mdl"}},
      // The program name: quotes group, backslashes are never escapes.
      {R"("C:\Program Files\q.exe" cube.mdl)", {R"(C:\Program Files\q.exe)", "cube.mdl"}},
      {R"("C:\tools\"q.exe cube.mdl)", {R"(C:\tools\q.exe)", "cube.mdl"}},
      {R"(C:\tools\q.exe\" cube.mdl)", {R"(C:\tools\q.exe\ cube.mdl)"}},
      {R"(q.exe"" "" x)", {"q.exe", "", "x"}},
      // A start-up without any program name still hands over the arguments.
      {"", {""}},
      {" cube.mdl", {"", "cube.mdl"}},
      // Text beyond ASCII passes through.
      {"q.exe modèles\\würfel.mdl", {"q.exe", "modèles\\würfel.mdl"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(Split(c.line), c.arguments) << "command line: " << c.line;
  }
}

TEST(WideText, RoundTripsEveryKindOfUnit) {
  const std::u16string wide = {u'a', u'\u00e8', u'\u20ac', 0xD83D, 0xDE00, u'z'};
  const std::string utf8 = Utf8FromWide(wide);
  EXPECT_EQ(utf8, "a\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(WideFromUtf8(utf8), wide);
}

TEST(WideText, KeepsALoneSurrogateSoThatTheFileCanBeOpened) {
  for (const std::u16string& wide :
       {std::u16string{u'a', 0xD800, u'b'}, std::u16string{0xDC00}, std::u16string{u'x', 0xDBFF}}) {
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(wide)), wide);
  }
}

TEST(WideText, ReplacesBytesThatAreNoUtf8) {
  EXPECT_EQ(WideFromUtf8("a\xFF"
                         "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
  EXPECT_EQ(WideFromUtf8("\xC3"), (std::u16string{0xFFFD}));              // cut short
  EXPECT_EQ(WideFromUtf8("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(WideFromUtf8("\xE2\x82"
                         "x"),
            (std::u16string{0xFFFD, u'x'}));
  EXPECT_EQ(WideFromUtf8("\xF4\x90\x80\x80"), (std::u16string{0xFFFD}));  // past U+10FFFF
}

}  // namespace
// A list written in a code page instead of UTF-8 (cmd.exe's redirected lines) is told apart.
TEST(WideText, TellsWellFormedUtf8) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain.mdl", true},
      {"W\xC3\xBC"
       "rfel.mdl",
       true},                                   // ü
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},  // € and an emoji
      {"\xF4\x8F\xBF\xBF", true},               // U+10FFFF, the last
      {"W\xFC"
       "rfel.mdl",
       false},                  // ü in Windows-1252
      {"\x81\x84\x94", false},  // continuation bytes alone
      {"\xC3", false},          // cut short
      {"\xC3"
       "x",
       false},
      {"\xC0\xAF", false},  // overlong
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace quelmor::platform
