// The texts of --help and --version, for the single run and the batch mode alike.
#ifndef QUELMOR_OPTIONS_HELP_TEXT_H_
#define QUELMOR_OPTIONS_HELP_TEXT_H_

#include <string>

namespace quelmor {

// Every option of both modes; lines end in "\n", which WithPlatformLineEnds makes the platform's.
std::string HelpText();

// "quelmor VERSION\n".
std::string VersionText();

}  // namespace quelmor

#endif  // QUELMOR_OPTIONS_HELP_TEXT_H_
