// The texts of --help and --version, for the single run and the batch mode alike.
#ifndef QUELMOR_DRIVER_HELP_TEXT_H_
#define QUELMOR_DRIVER_HELP_TEXT_H_

#include <string>
#include <string_view>

namespace quelmor {

// Every option of both modes; lines end in "\n", which WithPlatformLineEnds makes the platform's.
std::string HelpText();

// "quelmor VERSION\n".
std::string VersionText();

// `text` with each "\n" made the platform's line end (CR LF on Windows).
std::string WithPlatformLineEnds(std::string_view text);

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_HELP_TEXT_H_
