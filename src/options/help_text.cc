#include "options/help_text.h"

#include <algorithm>
#include <string_view>

#include "options/option_table.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

// Where the help of an option line begins, after its two blanks and its names.
constexpr std::size_t kHelpColumn = 24;

// "  -o, --output-dir DIR  write the outputs ...", and each further line of its help indented
// to the same column.
std::string OptionLine(std::string_view names, std::string_view help) {
  std::string line = "  ";
  line.append(names);
  line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
  for (std::size_t start = 0; start <= help.size();) {
    std::size_t end = help.find('\n', start);
    if (end == std::string_view::npos) end = help.size();
    if (start > 0) line.append(kHelpColumn, ' ');
    line.append(help.substr(start, end - start)).push_back('\n');
    start = end + 1;
  }
  return line;
}

// The option's names as its line gives them: "-o, --output-dir".
std::string OptionNamesText(const OptionEntry& option) {
  std::string names;
  if (option.letter != '\0') names = std::string("-") + option.letter;
  if (!option.name.empty()) names.append(names.empty() ? "--" : ", --").append(option.name);
  return names;
}

}  // namespace

std::string HelpText() {
  std::string options;
  for (const OptionEntry& option : kOptionTable) {
    std::string names = OptionNamesText(option);
    // The platform's own spelling of help (/? on Windows).
    if (option.name == "help" && !platform::kHelpSlashOption.empty()) {
      names.append(", ").append(platform::kHelpSlashOption);
    }
    if (!option.value.empty()) names.append(" ").append(option.value);
    options += OptionLine(names, option.help);
  }
  options += OptionLine("--", "the arguments after it are models or folders");
  return "Usage: quelmor MODEL\n"
         "       quelmor --batch [OPTIONS] [--] MODEL|FOLDER...\n"
         "Converts the MDL model file MODEL into an ASCII DXF drawing beside it, named after the\n"
         "model up to its first dot (leading dots passed over) with .dxf appended, and writes\n"
         "the trace log Dbg.txt in the current directory. Positions of the model file that start\n"
         "no record are listed on standard output.\n"
         "\n"
         "The batch mode converts many models in one run, each exactly as a single run would,\n"
         "and never writes Dbg.txt; any option below but -h and --version selects it. A FOLDER\n"
         "gives every file in it whose name ends in .mdl (any case).\n"
         "\n" +
         options +
         "A value that begins with - is given attached with =: --report=-r.json, -o=-out.\n"
         "\n"
         "Exit status 0 after a complete run, 1 after a failure (in batch mode: when any model\n"
         "failed or was refused), 2 for a wrong batch command line. After a failure quelmor\n"
         "waits for a key on its terminal; QUELMOR_NO_WAIT=1 in the environment turns that off.\n";
}

std::string VersionText() {
  return "quelmor " QUELMOR_VERSION "\n";
}

}  // namespace quelmor
