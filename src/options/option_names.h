// The options of both modes by name: what the batch mode's parser accepts, and what a misspelt
// option is compared with.
#ifndef QUELMOR_OPTIONS_OPTION_NAMES_H_
#define QUELMOR_OPTIONS_OPTION_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

struct OptionName {
  char letter;            // its short form, '\0' for none
  std::string_view name;  // the long form without "--"; empty for none
  // What its value must be, as a message says it; empty for an option without a value.
  std::string_view needs;
};

inline constexpr OptionName kOptionNames[] = {
    {'h', "help", ""},
    {'\0', "version", ""},
    {'b', "batch", ""},
    {'o', "output-dir", "a folder name"},
    {'r', "recursive", ""},
    {'\0', "trace", ""},
    {'\0', "listing", ""},
    {'j', "jobs", "a number from 1 to 4096"},
    {'q', "quiet", ""},
    {'\0', "report", "a file name (- for standard output)"},
    {'\0', "files-from", "a file name (- for standard input)"},
    {'\0', "format", "a list of formats (dxf, glb, obj, stl)"},
    {'\0', "dry-run", ""},
    {'\0', "names", "full or first"},
    {'\0', "skip-existing", ""},
    {'\0', "newer", ""},
    {'\0', "exclude", "a pattern of paths"},
    {'0', "", ""},
};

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
