// The parser made from the table of options: every option of the table, in each of its forms,
// reaches what the parser gives, so that no entry of the table is accepted and then dropped.
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "options/option_table.h"
#include "scratch_dir.h"

namespace quelmor {
namespace {

TEST(BatchOptions, EveryOptionOfTheTableReachesTheParsedOptions) {
  test::ScratchDir dir;
  dir.Write("list.txt", "listed.mdl\n");
  const std::string list = (dir.path() / "list.txt").string();
  // A value that each option with a value takes.
  const std::map<std::string_view, std::string> values = {
      {"output-dir", "out"}, {"format", "glb"}, {"jobs", "3"},     {"report", "r.json"},
      {"files-from", list},  {"exclude", "a*"}, {"names", "full"},
  };
  BatchOptions plain;
  std::string error;
  ASSERT_TRUE(ParseBatchOptions({"quelmor", "-b", "m.mdl"}, &plain, &error)) << error;
  for (const OptionEntry& option : kOptionTable) {
    std::vector<std::vector<std::string>> spellings;
    const std::string value = option.value.empty() ? "" : values.at(option.name);
    if (option.letter != '\0') spellings.push_back({std::string("-") + option.letter});
    if (!option.name.empty()) spellings.push_back({"--" + std::string(option.name)});
    for (std::vector<std::string> spelt : spellings) {
      if (!value.empty()) spelt.push_back(value);
      std::vector<std::string> arguments = {"quelmor", "-b"};
      arguments.insert(arguments.end(), spelt.begin(), spelt.end());
      // -0 separates the names of a list.
      if (option.letter == '0') arguments.insert(arguments.end(), {"--files-from", list});
      arguments.emplace_back("m.mdl");
      BatchOptions parsed;
      ASSERT_TRUE(ParseBatchOptions(arguments, &parsed, &error)) << spelt[0] << ": " << error;
      // -b only selects the mode, which any other option of the batch mode does too.
      if (option.name == "batch") {
        EXPECT_TRUE(IsBatchOption(spelt[0]));
        continue;
      }
      EXPECT_NE(parsed, plain) << spelt[0];
      if (option.letter == '0') {
        EXPECT_TRUE(parsed.nulSeparated);
      }
    }
  }
}

}  // namespace
}  // namespace quelmor
