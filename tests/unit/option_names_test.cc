// The hint for a misspelt option: the option meant, for the slips people make, and none for a
// word that is like no option or like two.
#include "options/option_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quelmor {
namespace {

TEST(NearestOption, NamesTheOptionMeantAndNoneForAWordUnlikeAny) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--job", "--jobs"},           // a letter left out
      {"--jobss", "--jobs"},         // one put in
      {"--tarce", "--trace"},        // two swapped
      {"--lusting", "--listing"},    // one changed
      {"--recurse", "--recursive"},  // two edits
      {"--rec", "--recursive"},      // the start of one name
      {"--out", "--output-dir"},
      {"--Trace", "--trace"},  // case
      {"-jobs", "--jobs"},     // one dash
      {"--Jobs=4", "--jobs"},  // with a value
      {"--verison", "--version"},
      {"--files-form", "--files-from"},
      {"--re", ""},  // the start of two names, and too short
      {"--r", ""},
      {"-x", ""},            // a letter says nothing
      {"--frobnicate", ""},  // like nothing
      {"--quit", "--quiet"},
      {"--xyz", ""},
      {"--", ""},
  };
  for (const auto& [argument, nearest] : cases) {
    EXPECT_EQ(NearestOption(argument), nearest) << argument;
  }
}

TEST(LooksLikeOption, TakesADashAndALetterOrTwoDashesAndMore) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"-j", true},  {"--job", true},  {"-", false}, {"--", false},
      {"-5", false}, {"a.mdl", false}, {"-Q", true}, {"/x", false},
  };
  for (const auto& [argument, looks] : cases) {
    EXPECT_EQ(LooksLikeOption(argument), looks) << argument;
  }
}

}  // namespace
}  // namespace quelmor
