// The patterns of --exclude against paths below a folder: what each wildcard may cross.
#include "batch/exclude_pattern.h"

#include <gtest/gtest.h>

namespace quelmor {
namespace {

struct Case {
  const char* pattern;
  const char* path;
  bool posix;    // matches with POSIX names
  bool windows;  // matches with Windows names (either case, "\" as "/")
};

TEST(ExcludePattern, WildcardsStayWithinTheirNamesUnlessDoubled) {
  const Case cases[] = {
      {"old.mdl", "old.mdl", true, true},
      {"old.mdl", "sub/old.mdl", false, false},  // the whole path, not its last name
      {"*.mdl", "a.mdl", true, true},
      {"*.mdl", "sub/a.mdl", false, false},  // * stays within a name
      {"**/*.mdl", "a.mdl", true, true},     // **/ is no folder too
      {"**/*.mdl", "sub/deeper/a.mdl", true, true},
      {"sub/**", "sub/deeper/a.mdl", true, true},
      {"sub/**", "subway/a.mdl", false, false},
      {"sub", "sub", true, true},  // a folder, and so all below it
      {"p?rt.mdl", "part.mdl", true, true},
      {"p?rt.mdl", "prt.mdl", false, false},
      {"a?b.mdl", "a/b.mdl", false, false},  // ? is no separator
      {"*.bak.mdl", "x.bak.mdl", true, true},
      {"*.bak.mdl", "x.mdl", false, false},
      {"*", "", true, true},
      {"", "a.mdl", false, false},
      {"OLD.MDL", "old.mdl", false, true},  // case counts only where the system ignores it
      {"sub\\a.mdl", "sub/a.mdl", false, true},
      {"sub/a.mdl", "sub\\a.mdl", false, true},
      {"[ab].mdl", "a.mdl", false, false},  // brackets are plain characters
      {"[ab].mdl", "[ab].mdl", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExcludePatternMatches(c.pattern, c.path, false), c.posix)
        << c.pattern << " against " << c.path;
    EXPECT_EQ(ExcludePatternMatches(c.pattern, c.path, true), c.windows)
        << c.pattern << " against " << c.path << " (Windows)";
  }
}

// Many stars against a long name that does not match: each star tries the rest of one name
// only, so the answer comes at once rather than after trying every split.
TEST(ExcludePattern, ManyStarsAgainstALongNameEnd) {
  const std::string path(60, 'a');
  EXPECT_FALSE(ExcludePatternMatches("*a*a*a*a*a*a*a*a*a*a*b", path, false));
}

}  // namespace
}  // namespace quelmor
