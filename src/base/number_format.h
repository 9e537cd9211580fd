// The three number formats of every template: "%d"/"%ld" (signed decimal), "%x" (a byte in
// lower-case hexadecimal, no prefix) and "%f" of a whole number kept as its text (WholeText:
// fixed point, six zeros after the point, the sign of a negative zero kept). None of them looks
// at the locale. Each writes at `out` and returns the end of what it wrote. Where a short path
// stands in for std::to_chars (the digit table below), the build switch QUELMOR_PLAIN_TEXT
// (plain_text.h) compiles std::to_chars in its place; tests/unit/fast_paths_test.cc compares the
// two over every value the converter can give.
#ifndef QUELMOR_BASE_NUMBER_FORMAT_H_
#define QUELMOR_BASE_NUMBER_FORMAT_H_

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/plain_text.h"

namespace quelmor {

inline constexpr std::size_t kMaxDecimalLength = 20;  // "-9223372036854775808"
inline constexpr std::size_t kMaxHexLength = 2;       // every "%x" is of a byte

namespace number_detail {
// The largest coordinate magnitude that vertex lists store, and the digits of every whole
// number up to it: characters in bytes 0 to 4, their count in byte 7. A coordinate then costs
// one look-up instead of a chain of divisions, as in fmt's table of digit pairs, here for whole
// numbers. With std::to_chars in its place, convert_bench's dense and mixed models take much
// longer (bench/RESULTS.md, "Current figures: every fast path against its plain rule").
inline constexpr std::uint32_t kLargestTabled = 32768;
extern const std::array<std::uint64_t, kLargestTabled + 1> kTabledDigits;
}  // namespace number_detail

// The room at `out` must be kMaxDecimalLength, whatever the value: small numbers (the slot
// numbers and counts of the trace lines) are stored from the coordinates' table in whole words.
inline char* FormatDecimal(char* out, std::int64_t value) {
  if (!kPlainText && static_cast<std::uint64_t>(value) <= number_detail::kLargestTabled) {
    const std::uint64_t digits = number_detail::kTabledDigits[static_cast<std::size_t>(value)];
    std::memcpy(out, &digits, 8);  // the count lies past the end returned
    return out + (digits >> 56);
  }
  return std::to_chars(out, out + kMaxDecimalLength, value).ptr;
}

// The "%f" text of a whole number of at most kLargestTabled in magnitude, negative zero
// included, less its ".000000", held in one word: the sign and digits in bytes 0 to 5, their
// count in byte 7. Made once where such a value is stored to be written many times; "%f" writes
// it as it writes the value itself.
struct WholeText {
  std::uint64_t word = '0' | std::uint64_t{1} << 56;
};
inline constexpr std::size_t kMaxWholeTextLength = 16;  // the word, then ".000000" in a word

// The text of `value`, which must be a whole number of at most kLargestTabled in magnitude.
inline WholeText WholeTextOf(float value) {
  const bool negative = std::signbit(value);
  const auto whole = static_cast<std::int32_t>(value);
  const auto magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
  if constexpr (kPlainText) {
    char text[8] = {};
    char* end = text;
    if (negative) *end++ = '-';
    end = std::to_chars(end, text + 7, magnitude).ptr;
    std::uint64_t word = 0;
    std::memcpy(&word, text, 7);
    return {word | std::uint64_t(end - text) << 56};
  }
  const std::uint64_t digits = number_detail::kTabledDigits[magnitude];
  const std::uint64_t with_sign = ((digits << 8) | '-') + (((digits >> 56) + 1) << 56);
  // Chosen by a mask, not a branch: the signs of a model's coordinates come at random.
  const std::uint64_t take_sign = std::uint64_t{0} - std::uint64_t{negative};
  return {digits ^ ((digits ^ with_sign) & take_sign)};
}

inline char* FormatFixed6(char* out, const WholeText& text) {
  std::memcpy(out, &text.word, 8);
  out += text.word >> 56;
  std::memcpy(out, ".000000", 8);  // with its terminator, past the end returned
  return out + 7;
}

namespace number_detail {
inline constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace number_detail

// Inline for the bytes that the console lines and the trace log print; usable at compile time.
constexpr char* FormatHex(char* out, std::uint8_t value) {
  using number_detail::kHexDigits;
  if (value >= 16) *out++ = kHexDigits[value >> 4];
  *out++ = kHexDigits[value & 15];
  return out;
}

// The one way a number is kept as its decimal text: for a value that is written many times (a
// layer) or that grows by one from one use to the next (the tens of the positions of a run of
// unrecognised bytes), copying or stepping the text costs less than formatting the number anew.
// "%d" and "%ld" write it like the number itself, taking kMaxCounterLength bytes of room.
struct DecimalCounter {
  std::int64_t value = 0;
  std::size_t length = 1;
  // The text in memory order, held in whole words: stepping it and copying it out then never
  // read a word that was just written in pieces, which would stall the processor.
  std::uint64_t words[3] = {'0'};
};
inline constexpr std::size_t kMaxCounterLength = sizeof DecimalCounter{}.words;
static_assert(std::endian::native == std::endian::little, "the counter steps its last byte");

// A counter that holds `value`.
DecimalCounter DecimalText(std::int64_t value);

// Adds one to a counter that holds 0 or more. Only the last digit changes, unless it is a nine:
// then, once in ten steps, the text is formatted afresh.
inline void StepDecimalCounter(DecimalCounter& counter) {
  ++counter.value;
  const std::size_t last = counter.length - 1;
  // The words are named, not indexed, so that a counter in a loop can live in registers.
  if (last < 8) {
    if ((counter.words[0] >> (8 * last) & 0xFF) != '9') {
      counter.words[0] += std::uint64_t{1} << (8 * last);
      return;
    }
  } else if (last < 16) {
    if ((counter.words[1] >> (8 * (last - 8)) & 0xFF) != '9') {
      counter.words[1] += std::uint64_t{1} << (8 * (last - 8));
      return;
    }
  }
  counter = DecimalText(counter.value);
}

inline char* FormatDecimal(char* out, const DecimalCounter& counter) {
  std::memcpy(out, &counter.words[0], 8);
  if (counter.length > 8) {
    std::memcpy(out + 8, &counter.words[1], 8);
    if (counter.length > 16) std::memcpy(out + 16, &counter.words[2], 8);
  }
  return out + counter.length;
}

}  // namespace quelmor

#endif  // QUELMOR_BASE_NUMBER_FORMAT_H_
