// A misspelt option: the nearest option of the table (option_table.h) and the hint that names it.
#ifndef QUELMOR_OPTIONS_OPTION_NAMES_H_
#define QUELMOR_OPTIONS_OPTION_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"

namespace quelmor {

// The option whose long form is nearest to the word `argument` ("--job", "-recurse",
// "--Jobs=4"), as "--jobs", when one is near enough to be what was meant; empty otherwise.
std::string NearestOption(std::string_view argument);

// True when `argument` is spelled as an option would be: "-" and a letter, or "--" and more.
bool LooksLikeOption(std::string_view argument);

// The line on standard error for the first argument before any "--" that looks like an option
// and names no file: "quelmor: --job is no option; did you mean --jobs?" (or, with none near,
// that --help lists them). Nothing when there is no such argument.
void HintAtMisspeltOption(const std::vector<std::string>& arguments);

// The hint's text for one argument, ending in "\n".
std::string MisspeltOptionHint(std::string_view argument);

}  // namespace quelmor

#endif  // QUELMOR_OPTIONS_OPTION_NAMES_H_
