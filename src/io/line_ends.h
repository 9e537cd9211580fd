// The console's line ends: every text is made with "\n" and stored with the platform's.
#ifndef QUELMOR_IO_LINE_ENDS_H_
#define QUELMOR_IO_LINE_ENDS_H_

#include <string>
#include <string_view>

namespace quelmor {

// `text` with each "\n" made the platform's line end (CR LF on Windows).
std::string WithPlatformLineEnds(std::string_view text);

}  // namespace quelmor

#endif  // QUELMOR_IO_LINE_ENDS_H_
