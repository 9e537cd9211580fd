#include "io/temporary_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quelmor {
namespace {

// The names made are short, of the pattern, different for different variants, and each is
// known again.
TEST(TemporaryFileName, IsShortFixedAndKnownAgain) {
  std::set<std::string> names;
  for (std::uint64_t variant = 0; variant < 2000; ++variant) {
    const std::string name = TemporaryFileName(variant * 0x9E3779B97F4A7C15u >> 20);
    EXPECT_EQ(name.size(), 25u) << name;
    EXPECT_TRUE(name.starts_with(".quelmor-") && name.ends_with(".tmp")) << name;
    EXPECT_TRUE(IsTemporaryFileName(name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 2000u);
}

// Only a made name is one: a user's file of a like name is never taken for a temporary file,
// however close it comes.
TEST(IsTemporaryFileName, TakesNothingElse) {
  const std::string made = TemporaryFileName(123456789);
  std::string wrong_check = made;
  wrong_check[20] = wrong_check[20] == 'a' ? 'b' : 'a';
  std::string wrong_variant = made;
  wrong_variant[9] = wrong_variant[9] == 'a' ? 'b' : 'a';
  std::string capitals = made;
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::string not_ones[] = {
      wrong_check,
      wrong_variant,
      capitals,
      made.substr(1),               // without its dot
      made + ".dxf",                // with more after it
      "x" + made,                   // with more before it
      made.substr(0, 21) + ".dxf",  // another suffix
      ".quelmor-aaaaaaaaaaaa.tmp",  // the pattern, an unchecked name
      ".quelmor-.tmp",
      ".cube.dxf.quelmor-abc123",  // the older pattern
      "cube.dxf",
      "",
  };
  for (const std::string& name : not_ones) EXPECT_FALSE(IsTemporaryFileName(name)) << name;
}

}  // namespace
}  // namespace quelmor
