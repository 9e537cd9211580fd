#include "model/scan.h"

#include "driver/console_note.h"
#include "model/record_table.h"

namespace quelmor {

void ScanModel(ConversionState& state) {
  if (!StartModelStream(state.model, static_cast<std::uint64_t>(state.scanPosition))) {
    ConsoleNote<"seek error\n">(state);
    return;
  }
  for (;;) {
    std::size_t available = 0;
    const std::uint8_t* lead =
        BytesAt(state.model, static_cast<std::uint64_t>(state.scanPosition), &available);
    if (lead == nullptr) return;  // no lead byte: the file is exhausted
    state.leadByte = lead[0];
    state.window.bytes = lead + 1;
    state.window.fileBytes = available - 1 < kWindowSize ? available - 1 : kWindowSize;
    if (state.window.fileBytes < 2) {
      // No opcode word lies wholly in the file: nothing to recognise, nothing to report.
      state.scanPosition += 1;
      continue;
    }
    DispatchRecord(state);
  }
}

void DispatchRecord(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const RecordSpec* spec = FindRecord(window);
  if (spec == nullptr) {
    ConsoleNote<"%ld:%x\n">(state, state.scanPosition, unsigned{window[0]});
    state.scanPosition += 1;
    return;
  }
  if (spec->handler != nullptr) spec->handler(state);
  state.scanPosition += RecordSize(*spec, window);
}

}  // namespace quelmor
