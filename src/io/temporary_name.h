// The names of the batch mode's temporary files: short and of one fixed pattern, whatever the
// output's own name, so that a temporary file fits wherever its output fits and a later run
// can tell its own stale temporary files from anything else.
#ifndef QUELMOR_IO_TEMPORARY_NAME_H_
#define QUELMOR_IO_TEMPORARY_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quelmor {

// ".quelmor-" then 8 characters from `variant` (a-z, 0-9), 4 characters that check them, and
// ".tmp": 25 bytes, e.g. ".quelmor-k3x9a0qz7hb2.tmp".
std::string TemporaryFileName(std::uint64_t variant);

// True only for a name that TemporaryFileName gives: the pattern, and check characters that
// match the 8 before them (one name in 1.7 million of the pattern passes by chance).
bool IsTemporaryFileName(std::string_view name);

}  // namespace quelmor

#endif  // QUELMOR_IO_TEMPORARY_NAME_H_
