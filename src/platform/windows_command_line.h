// How the Windows C runtime splits a command line into arguments, as a pure function so that it
// is the same code on every platform and can be tested anywhere.
#ifndef QUELMOR_PLATFORM_WINDOWS_COMMAND_LINE_H_
#define QUELMOR_PLATFORM_WINDOWS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace quelmor::platform {

// Splits `line` (UTF-16, as the process was started with it) the way the C runtime builds argv:
// - the program name comes first and ends at the first blank or tab outside double quotes; its
//   quotes are removed and its backslashes are ordinary characters;
// - the arguments after it are separated by blanks and tabs; a double quote starts or ends a
//   quoted stretch, in which blanks and tabs are kept, and is itself removed; inside a quoted
//   stretch two double quotes give one literal double quote; a quote mark that was seen makes
//   an argument even when nothing else is in it, so "" is an empty argument;
// - 2n backslashes before a double quote give n backslashes and the quote acts as above;
//   2n + 1 backslashes before a double quote give n backslashes and a literal double quote;
//   backslashes before any other character are kept as they are;
// - asterisks and question marks are ordinary characters: no wildcard is expanded.
std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line);

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_WINDOWS_COMMAND_LINE_H_
