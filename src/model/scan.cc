#include "model/scan.h"

#include <algorithm>

#include "driver/console_note.h"
#include "model/record_table.h"

namespace quelmor {

namespace {

// How far past window byte 0 recognition looks.
constexpr std::size_t kRecognitionReach = 4;

// The console line of an unrecognised position: the position and the candidate opcode.
constexpr FixedString kUnrecognisedLine = "%ld:%x\n";
constexpr std::size_t kMostUnrecognisedLine =
    kMostText<kUnrecognisedLine, DecimalCounter, unsigned>;
// Lines formatted into the console buffer between two checks of its room.
constexpr std::size_t kLinesPerReservation =
    std::min<std::size_t>(64, OutputWriter::kCapacity / kMostUnrecognisedLine);
static_assert(kLinesPerReservation >= 1);

// The pass at `scanPosition` found no record. Reports it, and the passes after it for as long as
// they find no record either and their recognition bytes lie in the file bytes of this pass's
// window: each reported as a pass of its own would be, without a pass's set-up for each byte of
// a long stretch of unrecognisable bytes. Leaves `scanPosition` at the first pass not reported.
void ReportUnrecognisedRun(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const std::size_t file_bytes = state.window.fileBytes;
  const std::size_t last = file_bytes > kRecognitionReach ? file_bytes - kRecognitionReach : 0;
  OutputWriter& console = *state.console;
  // A terminal sees each line as soon as it is formatted.
  const std::size_t lines_at_once = console.unbuffered ? 1 : kLinesPerReservation;
  DecimalCounter position = DecimalText(state.scanPosition);
  std::size_t step = 0;
  bool more = true;
  while (more) {
    char* at = ReserveText(console, lines_at_once * kMostUnrecognisedLine);
    for (std::size_t line = 0; line < lines_at_once && more; ++line) {
      at = PrintAt<kUnrecognisedLine>(at, position, unsigned{window[step]});
      ++step;
      more =
          step <= last && (!MayStartRecord(window + step) || FindRecord(window + step) == nullptr);
      if (more) StepDecimalCounter(position);
    }
    CommitText(console, at);
  }
  state.scanPosition += static_cast<std::int64_t>(step);
}

}  // namespace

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
  const RecordSpec* row = FindRecord(window);
  if (row == nullptr) {
    ReportUnrecognisedRun(state);
    return;
  }
  if (row->handler != nullptr) row->handler(state);
  state.scanPosition += RecordSize(*row, window);
}

}  // namespace quelmor
