// UTF-16 to UTF-8 and back, for the Windows side's paths and command line. Pure functions, built
// on every platform.
#ifndef QUELMOR_PLATFORM_WIDE_TEXT_H_
#define QUELMOR_PLATFORM_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace quelmor::platform {

// UTF-16 to UTF-8. A surrogate without its partner (Windows allows one in a file name) is
// written as the three bytes of its own code point, so that WideFromUtf8 gives it back and the
// file can still be opened.
std::string Utf8FromWide(std::u16string_view wide);

// UTF-8 to UTF-16; undoes Utf8FromWide exactly. A byte that starts no valid sequence becomes
// U+FFFD.
std::u16string WideFromUtf8(std::string_view utf8);

// True when `text` is well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace quelmor::platform

#endif  // QUELMOR_PLATFORM_WIDE_TEXT_H_
