#include "dxf/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quelmor {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* FormatUnsigned(char* out, std::uint64_t value) {
  char digits[20];
  char* start = digits + sizeof digits;
  while (value >= 100) {
    const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    start -= 2;
    std::memcpy(start, kDigitPairs + pair, 2);
  }
  if (value >= 10) {
    start -= 2;
    std::memcpy(start, kDigitPairs + value * 2, 2);
  } else {
    *--start = static_cast<char>('0' + value);
  }
  const std::size_t length = static_cast<std::size_t>(digits + sizeof digits - start);
  std::memcpy(out, start, length);
  return out + length;
}

}  // namespace

char* FormatDecimal(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;
  }
  return FormatUnsigned(out, magnitude);
}

char* FormatHex(char* out, std::uint64_t value) {
  return std::to_chars(out, out + kMaxHexLength, value, 16).ptr;
}

char* FormatFixed6(char* out, double value) {
  // Every coordinate the converter meets is a whole number of at most six digits; those take
  // the short path, everything else the exact general one.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    if (std::signbit(value)) *out++ = '-';
    out = FormatUnsigned(out, static_cast<std::uint64_t>(magnitude));
    std::memcpy(out, ".000000", 7);
    return out + 7;
  }
  return std::to_chars(out, out + kMaxFixedLength, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace quelmor
