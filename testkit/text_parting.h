// Where two texts of megabytes part: gtest's own account of two long texts that differ (an edit
// script over their lines) takes far too long and too much memory.
#ifndef QUELMOR_TESTKIT_TEXT_PARTING_H_
#define QUELMOR_TESTKIT_TEXT_PARTING_H_

#include <cstddef>
#include <string>

namespace quelmor::test {

// Empty when the texts are the same, else the byte where they part and a little of each from
// there: EXPECT_EQ(Parting(got, expected), "").
inline std::string Parting(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
         std::to_string(expected.size()) + "): \"" + got.substr(at, 40) + "\" instead of \"" +
         expected.substr(at, 40) + "\"";
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_TEXT_PARTING_H_
