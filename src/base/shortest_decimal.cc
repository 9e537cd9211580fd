#include "base/shortest_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace quelmor {

namespace {

template <typename Number>
Number ReadBack(const char* text) {
  if constexpr (std::is_same_v<Number, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

// A decimal of `length` digits (the first not zero) times ten to the `exponent` of its first;
// no digits at all when it is no candidate.
struct Decimal {
  char digits[24] = {};
  int length = 0;
  int exponent = 0;
};

char* Put(char* out, const char* text, int length) {
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return out + length;
}

char* PutZeros(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = '0';
  return out;
}

char* Scientific(char* out, const Decimal& decimal) {
  *out++ = decimal.digits[0];
  if (decimal.length > 1) {
    *out++ = '.';
    out = Put(out, decimal.digits + 1, decimal.length - 1);
  }
  const int magnitude = std::abs(decimal.exponent);
  *out++ = 'e';
  *out++ = decimal.exponent < 0 ? '-' : '+';
  if (magnitude < 10) *out++ = '0';
  char text[8];
  const int length = std::snprintf(text, sizeof text, "%d", magnitude);
  return Put(out, text, length);
}

// The p-digit decimal nearest to `value` (printf rounds exactly).
Decimal Nearest(double value, int p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", p - 1, value);
  Decimal decimal;
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at >= '0' && *at <= '9') decimal.digits[decimal.length++] = *at;
  }
  decimal.exponent = std::atoi(at + 1);
  return decimal;
}

// The next decimal of as many digits up (by > 0) or down.
Decimal Step(Decimal decimal, int by) {
  char* digits = decimal.digits;
  int at = decimal.length;
  if (by > 0) {
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {  // 999 + 1 is 1000: 100, and one more to the exponent
      digits[0] = '1';
      ++decimal.exponent;
    } else {
      ++digits[at - 1];
    }
  } else {
    while (at > 0 && digits[at - 1] == '0') digits[--at] = '9';
    if (at == 0) return {};
    --digits[at - 1];
    if (digits[0] == '0') {  // 1000 - 1 is 999, of one digit fewer: 9 more at the end
      std::memmove(digits, digits + 1, static_cast<std::size_t>(decimal.length - 1));
      digits[decimal.length - 1] = '9';
      --decimal.exponent;
    }
  }
  return decimal;
}

template <typename Number>
bool ReadsBack(const Decimal& decimal, Number value) {
  if (decimal.length == 0) return false;
  char text[64];
  *Scientific(text, decimal) = '\0';
  return ReadBack<Number>(text) == value;
}

template <typename Number>
Decimal Shortest(Number magnitude) {
  constexpr int kMostDigits = std::is_same_v<Number, float> ? 9 : 17;
  for (int p = 1; p < kMostDigits; ++p) {
    const Decimal nearest = Nearest(magnitude, p);
    if (ReadsBack(nearest, magnitude)) return nearest;
    // At a power of two the interval that reads back is narrower below than above: the nearest
    // may lie outside it while the next one on the other side lies inside.
    for (const int by : {1, -1}) {
      const Decimal next = Step(nearest, by);
      if (ReadsBack(next, magnitude)) return next;
    }
  }
  return Nearest(magnitude, kMostDigits);
}

template <typename Number>
char* Format(char* out, Number value) {
  if (std::signbit(value)) *out++ = '-';
  if (std::isnan(value)) return Put(out, "nan", 3);
  if (std::isinf(value)) return Put(out, "inf", 3);
  if (value == 0) return Put(out, "0", 1);
  Decimal decimal = Shortest(std::fabs(value));
  while (decimal.length > 1 && decimal.digits[decimal.length - 1] == '0') --decimal.length;
  const int length = decimal.length;
  const int point = decimal.exponent + 1;  // digits before the point
  // The fixed text: a whole number, the digits with a point among them, or zeros before them.
  const int fixed_length = point >= length ? point : point > 0 ? length + 1 : 2 - point + length;
  const int magnitude = std::abs(decimal.exponent);
  const int scientific_length = length + (length > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  if (scientific_length < fixed_length) return Scientific(out, decimal);
  if (point >= length) {
    // A whole number is written exactly, all its digits, not the shortest ones and zeros.
    char text[kMostShortestDecimal * 12];
    const int whole =
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(std::fabs(value)));
    return Put(out, text, whole);
  }
  if (point > 0) {
    out = Put(out, decimal.digits, point);
    *out++ = '.';
    return Put(out, decimal.digits + point, length - point);
  }
  out = Put(out, "0.", 2);
  return Put(PutZeros(out, -point), decimal.digits, length);
}

}  // namespace

char* ShortestDecimalByPrintf(char* out, float value) {
  return Format(out, value);
}

char* ShortestDecimalByPrintf(char* out, double value) {
  return Format(out, value);
}

}  // namespace quelmor
