#include "base/number_format.h"

#include <array>
#include <cstring>

namespace quelmor {

namespace {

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
