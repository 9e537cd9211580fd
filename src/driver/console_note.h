// Console lines: every template goes to standard output, unbuffered on a terminal.
#ifndef QUELMOR_DRIVER_CONSOLE_NOTE_H_
#define QUELMOR_DRIVER_CONSOLE_NOTE_H_

#include "driver/conversion_state.h"
#include "driver/print_template.h"

namespace quelmor {

template <FixedString kTemplate, typename... Args>
inline void ConsoleNote(ConversionState& state, const Args&... args) {
  Print<kTemplate>(*state.console, args...);
}

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_CONSOLE_NOTE_H_
