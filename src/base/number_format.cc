#include "base/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

namespace quelmor {

namespace {

// 10 to the power of the index, except at 0, so that 0 counts one digit.
constexpr std::uint32_t kDigitThresholds[] = {0,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};

std::size_t DigitCount(std::uint32_t value) {
  // The bit width times log10(2) is the digit count less one, or one less than that; the table
  // tells which.
  const auto guess = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  return guess + (value >= kDigitThresholds[guess] ? 1 : 0);
}

// The eight decimal digits of a value below 10^8, leading zeros included, as the characters of a
// little-endian word: all digits at once, in lanes of four, then two, then one digit.
std::uint64_t EightDigits(std::uint32_t value) {
  std::uint64_t lanes = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  // Each lane divided by 100 (exact below 43699), and by 10 (exact below 179).
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
  lanes = tens | ((lanes - tens * 10) << 8);
  return lanes + 0x3030303030303030u;  // '0' in every byte
}

// The plain rule is std::to_chars, which the numbers past 32 bits take; this path, eight digits
// at a time, keeps the trace positions and the runs of unrecognised bytes in the mixed workload
// about 6 % faster than std::to_chars does (bench/RESULTS.md). Every number the converter prints
// fits 32 bits in files below 4 GiB. Stores eight bytes at `out` whatever the
// length: the callers' room (kMaxDecimalLength, kMaxCounterLength) always holds them.
char* FormatUnsigned32(char* out, std::uint32_t value) {
  if (value >= 100000000) {
    const std::uint32_t top = value / 100000000;  // 1 to 42
    if (top >= 10) *out++ = static_cast<char>('0' + top / 10);
    *out++ = static_cast<char>('0' + top % 10);
    const std::uint64_t digits = EightDigits(value % 100000000);
    std::memcpy(out, &digits, 8);
    return out + 8;
  }
  const std::size_t length = DigitCount(value);
  const std::uint64_t digits = EightDigits(value) >> (8 * (8 - length));
  std::memcpy(out, &digits, 8);
  return out + length;
}

// Each entry from the one of a tenth of its value and its last digit: few enough steps for any
// compiler's limit on constant evaluation.
consteval std::array<std::uint64_t, number_detail::kLargestTabled + 1> TabledDigits() {
  std::array<std::uint64_t, number_detail::kLargestTabled + 1> table = {};
  for (std::uint32_t value = 0; value <= number_detail::kLargestTabled; ++value) {
    const std::uint64_t last_digit = '0' + value % 10;
    if (value < 10) {
      table[value] = (std::uint64_t{1} << 56) | last_digit;
    } else {
      const std::uint64_t before = table[value / 10];
      const std::uint64_t count = before >> 56;
      table[value] = ((count + 1) << 56) | (before & 0xFFFFFFFFFFu) | (last_digit << (8 * count));
    }
  }
  return table;
}

}  // namespace

char* number_detail::FormatDecimalUntabled(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;
  }
  if (magnitude <= std::numeric_limits<std::uint32_t>::max()) {
    return FormatUnsigned32(out, static_cast<std::uint32_t>(magnitude));
  }
  return std::to_chars(out, out + kMaxDecimalLength, magnitude).ptr;
}

// Made at compile time, so that a coordinate costs one look-up instead of a chain of divisions.
constexpr std::array<std::uint64_t, number_detail::kLargestTabled + 1>
    number_detail::kTabledDigits = TabledDigits();

DecimalCounter DecimalText(std::int64_t value) {
  DecimalCounter counter{.value = value};
  char text[kMaxCounterLength] = {};
  counter.length = static_cast<std::size_t>(FormatDecimal(text, value) - text);
  std::memcpy(counter.words, text, sizeof text);
  return counter;
}

}  // namespace quelmor
