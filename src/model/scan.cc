#include "model/scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/plain_text.h"
#include "base/zero_bytes.h"
#include "model/console_lines.h"
#include "model/record_table.h"

namespace quelmor {

namespace {

// The runs of unrecognised positions are the garbage model's whole work: formatted one line per
// position instead (NoteUnrecognisedPosition, the plain rule), convert_bench's garbage and mixed
// models take several times as long. Each part below was also measured alone against its plain
// form, on garbage, and kept for what it gains: the tails looked up below (against FormatHex for
// each line), the zero-byte pre-test (against every pass looked up in the table), the position's
// tens stepped as text (against formatting them afresh every ten lines) and the 64 lines per
// reservation of the buffer (against one line per reservation). The figures:
// bench/RESULTS.md, "Current figures: every fast path against its plain rule".

// What follows the position in the line of each byte value: the text between the two
// conversions, the byte's digits and the line end, in bytes 0 to 6, and their count in byte 7.
// Made from the template, so that the lines read as it says.
constexpr std::array<std::uint64_t, 256> kLineTails = [] {
  using print_detail::Conversion;
  constexpr const auto& kLine = print_detail::kParsed<kUnrecognisedLine>;
  static_assert(kLine.conversions == 2 && kLine.pieceLength[0] == 0 &&
                kLine.conversion[0] == Conversion::kDecimal &&
                kLine.conversion[1] == Conversion::kHex &&
                kLine.pieceLength[1] + 2 + kLine.pieceLength[2] <= 7);
  std::array<std::uint64_t, 256> tails = {};
  for (unsigned byte = 0; byte < 256; ++byte) {
    char text[8] = {};
    std::size_t length = 0;
    for (std::size_t i = 0; i < kLine.pieceLength[1]; ++i) {
      text[length++] = kLine.literal[kLine.pieceStart[1] + i];
    }
    length =
        static_cast<std::size_t>(FormatHex(text + length, static_cast<std::uint8_t>(byte)) - text);
    for (std::size_t i = 0; i < kLine.pieceLength[2]; ++i) {
      text[length++] = kLine.literal[kLine.pieceStart[2] + i];
    }
    std::uint64_t word = std::uint64_t{length} << 56;
    for (std::size_t i = 0; i < length; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    tails[byte] = word;
  }
  return tails;
}();

// The room a line takes in the console buffer: the text itself is at most 24 bytes (18 digits
// before the last, the last, 5 after), and the words copied whole reach 27 bytes.
constexpr std::size_t kLineRoom = 32;
// Lines formatted into the console buffer between two checks of its room.
constexpr std::size_t kLinesPerReservation = 64;
static_assert(kLinesPerReservation * kLineRoom <= kMinOutputCapacity);

// The passes from window byte 0 on that find no record, this one (which found none) first,
// up to `last`: where a later pass's recognition bytes would reach past the file bytes of
// this window, the run stops and the scan's next pass looks again.
std::size_t UnrecognisedRunLength(const std::uint8_t* window, std::size_t last) {
  // A record has an opcode, which is never 0x00, in its window byte 0 and a 0x00 in its window
  // byte 1: only the passes where a byte other than zero comes before a zero byte are looked up,
  // and those are found eight at a time.
  for (std::size_t step = 1; step <= last; step += 8) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&second, window + step + 1, 8);  // window byte 1 of the passes step to step + 7
    const std::uint64_t zeros = ZeroBytes(second);
    if (zeros == 0) continue;               // most stretches hold few zero bytes
    std::memcpy(&first, window + step, 8);  // and their window byte 0
    std::uint64_t candidates = zeros & ~ZeroBytes(first);
    while (candidates != 0) {
      const std::size_t at = step + static_cast<std::size_t>(std::countr_zero(candidates)) / 8;
      if (at > last) return last + 1;
      if (FindRecord(window + at) != nullptr) return at;
      candidates &= candidates - 1;
    }
  }
  return last + 1;
}

// Writes the lines of `count` passes from position `first` on, whose candidate opcodes are
// `bytes`: what NoteUnrecognisedPosition (console_lines.h) writes for each of them in turn. The
// position's text is kept as its tens, stepped once every ten lines, and its last digit. Kept out
// of line, so that the loop over the lines has the registers to itself.
[[gnu::noinline]] void WriteUnrecognisedLines(OutputWriter& console, std::int64_t first,
                                              const std::uint8_t* bytes, std::size_t count) {
  // A terminal sees each line as soon as it is formatted.
  const std::size_t lines_at_once = console.unbuffered ? 1 : kLinesPerReservation;
  DecimalCounter tens = DecimalText(first / 10);
  std::size_t tens_length = tens.value == 0 ? 0 : tens.length;  // no digit before a lone one
  auto digit = static_cast<std::size_t>(first % 10);
  std::size_t line = 0;
  while (line < count) {
    const std::size_t end = line + std::min(lines_at_once, count - line);
    char* at = ReserveText(console, (end - line) * kLineRoom);
    while (line < end) {
      // The lines up to the next step of the tens differ only in their last digit. The tens are
      // copied into locals, which the stores into the buffer cannot change.
      const std::uint64_t tens0 = tens.words[0];
      const std::uint64_t tens1 = tens.words[1];
      const std::uint64_t tens2 = tens.words[2];
      const std::size_t in_this_ten = std::min<std::size_t>(10 - digit, end - line);
      for (std::size_t i = 0; i < in_this_ten; ++i) {
        std::memcpy(at, &tens0, 8);
        std::memcpy(at + 8, &tens1, 8);
        std::memcpy(at + 16, &tens2, 8);
        at[tens_length] = static_cast<char>('0' + digit + i);
        const std::uint64_t tail = kLineTails[bytes[line + i]];
        std::memcpy(at + tens_length + 1, &tail, 8);
        at += tens_length + 1 + (tail >> 56);
      }
      line += in_this_ten;
      digit += in_this_ten;
      if (digit == 10) {
        digit = 0;
        StepDecimalCounter(tens);
        tens_length = tens.length;
      }
    }
    CommitText(console, at);
  }
}

// The pass at `scanPosition` found no record. Reports it, and the passes after it for as long as
// they find no record either and their recognition bytes lie in the file bytes of this pass's
// window, each as a pass of its own would. Leaves `scanPosition` at the first pass not reported.
void ReportUnrecognisedRun(ConversionState& state) {
  const std::size_t file_bytes = state.window.fileBytes;
  const std::size_t last = file_bytes > kRecognitionReach ? file_bytes - kRecognitionReach : 0;
  const std::size_t count = UnrecognisedRunLength(state.window.bytes, last);
  // A batch run without a listing counts the positions and formats none of them.
  if (TakesText(*state.console)) {
    WriteUnrecognisedLines(*state.console, state.scanPosition, state.window.bytes, count);
  }
  state.scanPosition += static_cast<std::int64_t>(count);
  state.unrecognisedPositions += count;
}

// Recognises the record at window byte 0, runs its handler and moves `scanPosition` past it, or
// reports the position on the console and moves one byte on (and so on over the positions after
// it that start no record either and lie wholly in this pass's window). Internal to the scan, so
// that it is inlined in the scan's loop: a pass that finds a record costs little more than its
// handler.
void DispatchRecord(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const RecordSpec* row = FindRecord(window);
  if (row == nullptr) {
    // Not `if constexpr`: the fast path stays compiled, and checked, in the plain build too.
    if (kPlainText) {
      NoteUnrecognisedPosition(*state.console, state.scanPosition, window[0]);
      state.scanPosition += 1;
      state.unrecognisedPositions += 1;
    } else {
      ReportUnrecognisedRun(state);
    }
    return;
  }
  if (row->handler != nullptr) row->handler(state);
  state.scanPosition += RecordSize(*row, window);
}

}  // namespace

void ScanModel(ConversionState& state) {
  if (!StartModelStream(state.model, static_cast<std::uint64_t>(state.scanPosition))) {
    ConsoleNote<kConsoleSeekError>(state);
    return;
  }
  for (;;) {
    std::size_t available = 0;
    const std::uint8_t* lead =
        BytesAt(state.model, static_cast<std::uint64_t>(state.scanPosition), &available);
    if (lead == nullptr) return;  // no lead byte: the file is exhausted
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

}  // namespace quelmor
