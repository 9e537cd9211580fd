#include "batch/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelmor {
namespace {

using Paths = std::vector<std::string>;

TEST(SplitFileList, OneNameALine) {
  const struct {
    std::string text;
    Paths paths;
  } cases[] = {
      {"", {}},
      {"a.mdl", {"a.mdl"}},
      {"a.mdl\nb.mdl\n", {"a.mdl", "b.mdl"}},
      {"a.mdl\r\nb.mdl\r\n", {"a.mdl", "b.mdl"}},  // written on Windows
      {"\n\na.mdl\n\r\n\nb.mdl", {"a.mdl", "b.mdl"}},
      {"\xEF\xBB\xBF"
       "a.mdl\n",
       {"a.mdl"}},                                     // a byte order mark, as Notepad writes it
      {"a\xEF\xBB\xBF.mdl\n", {"a\xEF\xBB\xBF.mdl"}},  // only at the start
      // Blanks, characters that shells and cmd.exe read as their own, and tabs are the name's.
      {" lead.mdl\ntrail.mdl \n", {" lead.mdl", "trail.mdl "}},
      {"100% & ^caret! (x).mdl\n\tt.mdl\n", {"100% & ^caret! (x).mdl", "\tt.mdl"}},
      {"a\rb.mdl\n", {"a\rb.mdl"}},                    // a CR inside a name stays
      {"folder/\n-o\n--\n", {"folder/", "-o", "--"}},  // never options
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFileList(c.text, false), c.paths) << c.text;
}

TEST(SplitFileList, NulSeparated) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    Paths paths;
  } cases[] = {
      {""s, {}},
      {"a.mdl\0"s, {"a.mdl"}},
      {"a.mdl\0b.mdl"s, {"a.mdl", "b.mdl"}},
      {"\0\0a.mdl\0\0"s, {"a.mdl"}},
      {"line\nend.mdl\0cr\r\0"s, {"line\nend.mdl", "cr\r"}},  // every byte but NUL is the name's
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFileList(c.text, true), c.paths) << c.text;
}

}  // namespace
}  // namespace quelmor
