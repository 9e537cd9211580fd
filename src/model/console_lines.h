// The console lines: every text the conversion writes to standard output (unbuffered on a
// terminal) stands here together.
#ifndef QUELMOR_MODEL_CONSOLE_LINES_H_
#define QUELMOR_MODEL_CONSOLE_LINES_H_

#include <cstdint>

#include "base/print_template.h"
#include "model/conversion_state.h"

namespace quelmor {

// The model source cannot be moved to the scan start.
inline constexpr FixedString kConsoleSeekError = "seek error\n";
// After every fan face of a 0x7A face list but the first: the z value of its first corner.
inline constexpr FixedString kConsoleFanValue = "\n%f";
// A position where no record starts: the position and the candidate opcode (window byte 0).
inline constexpr FixedString kUnrecognisedLine = "%ld:%x\n";

template <FixedString kTemplate, typename... Args>
inline void ConsoleNote(ConversionState& state, const Args&... args) {
  if (TakesText(*state.console)) Print<kTemplate>(*state.console, args...);
}

// The rule for unrecognised positions, plainly: one line per position, written as each is
// passed. The scan writes runs of them at once (WriteUnrecognisedLines in scan.cc); the tests
// compare the two.
inline void NoteUnrecognisedPosition(OutputWriter& console, std::int64_t position,
                                     std::uint8_t candidate) {
  Print<kUnrecognisedLine>(console, position, candidate);
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_CONSOLE_LINES_H_
