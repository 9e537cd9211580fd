#include "base/shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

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

// Whether a decimal of `p` digits reads back as `magnitude`: then `found` is the nearest such.
template <typename Number>
bool ShortestOf(Number magnitude, int p, bool power_of_two, Decimal& found) {
  const Decimal nearest = Nearest(magnitude, p);
  if (ReadsBack(nearest, magnitude)) {
    found = nearest;
    return true;
  }
  // At a power of two the interval that reads back is narrower below than above: the nearest
  // may lie outside it while the next one on the other side lies inside. Elsewhere the interval
  // is even about the value, and holds the nearest if it holds any.
  if (!power_of_two) return false;
  for (const int by : {1, -1}) {
    const Decimal next = Step(nearest, by);
    if (ReadsBack(next, magnitude)) {
      found = next;
      return true;
    }
  }
  return false;
}

// The whole numbers below this one are each a value of its own, one apart at most.
template <typename Number>
constexpr Number kWholeLimit = std::is_same_v<Number, float> ? 16777216.0F : 9007199254740992.0;

template <typename Number>
bool IsSmallWhole(Number magnitude) {
  return magnitude < kWholeLimit<Number> && magnitude == std::trunc(magnitude);
}

#if defined(__SIZEOF_INT128__)
// Where the value is m / 2^t with t of at most 63 and its decimals of p digits are D / 10^s with
// s of at most 19, the nearest of them and whether one reads back are found in whole numbers of
// 128 bits, with no printf and no read back: so are the layers' colours, and most coordinates
// that are not whole.
__extension__ typedef unsigned __int128 Wide;

constexpr int kMostScale = 19;

constexpr std::uint64_t PowerOfTen(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

struct Scaled {
  std::uint64_t m = 0;  // the value is m / 2^t
  int t = 0;
  bool powerOfTwo = false;  // the interval that reads back is half as wide below
  int tenExponent = 0;      // of the value's first digit
};

// Whether D / 10^s reads back as the value (round half to even: the ties of an even m do).
bool ReadsBackScaled(const Scaled& value, std::uint64_t digits, int s) {
  const Wide a = static_cast<Wide>(digits) << value.t;
  const Wide b = static_cast<Wide>(value.m) * PowerOfTen(s);
  const Wide scale = PowerOfTen(s);
  const Wide gap = (a > b ? a - b : b - a) * (a < b && value.powerOfTwo ? 4 : 2);
  return gap < scale || (gap == scale && value.m % 2 == 0);
}

// The decimal of p digits nearest to the value, as D and s; false when s falls out of range.
bool NearestScaled(const Scaled& value, int p, std::uint64_t& digits, int& s) {
  s = p - 1 - value.tenExponent;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (s < 0 || s > kMostScale) return false;
    const Wide x = static_cast<Wide>(value.m) * PowerOfTen(s);
    Wide whole = x >> value.t;
    const Wide rest = x - (whole << value.t);
    const Wide half = static_cast<Wide>(1) << (value.t - 1);
    if (rest > half || (rest == half && whole % 2 == 1)) ++whole;
    if (whole >= PowerOfTen(p)) {
      --s;  // one digit too many: the estimate of the first digit's place was one short
    } else if (whole < PowerOfTen(p - 1)) {
      ++s;
    } else {
      digits = static_cast<std::uint64_t>(whole);
      return true;
    }
  }
  return false;
}

// The shortest decimal as the printf path finds it; false where the value is out of range.
template <typename Number>
bool ShortestScaled(Number magnitude, Decimal& best) {
  constexpr int kBits = std::numeric_limits<Number>::digits;
  int exponent = 0;
  const Number fraction = std::frexp(magnitude, &exponent);
  Scaled value;
  value.t = kBits - exponent;
  if (value.t < 1 || value.t > 63 || exponent < std::numeric_limits<Number>::min_exponent) {
    return false;
  }
  value.m = static_cast<std::uint64_t>(std::ldexp(fraction, kBits));
  value.powerOfTwo = fraction == Number{0.5};
  value.tenExponent = static_cast<int>(std::floor(std::log10(static_cast<double>(magnitude))));
  // A decimal of p digits that reads back gives one of p + 1 that does: halving finds the
  // fewest. At a power of two the nearest may lie below the interval while the next one up
  // lies in it.
  int fewest = 1;
  int most = std::is_same_v<Number, float> ? 9 : 17;
  std::uint64_t found = 0;
  int found_scale = 0;
  if (!NearestScaled(value, most, found, found_scale)) return false;
  while (fewest < most) {
    const int middle = (fewest + most) / 2;
    std::uint64_t digits = 0;
    int s = 0;
    if (!NearestScaled(value, middle, digits, s)) return false;
    bool reads_back = ReadsBackScaled(value, digits, s);
    if (!reads_back && value.powerOfTwo && ReadsBackScaled(value, digits + 1, s)) {
      ++digits;
      reads_back = true;
    }
    if (reads_back) {
      found = digits;
      found_scale = s;
      most = middle;
    } else {
      fewest = middle + 1;
    }
  }
  best.length =
      static_cast<int>(std::to_chars(best.digits, best.digits + 20, found).ptr - best.digits);
  best.exponent = best.length - 1 - found_scale;
  return true;
}
#else
template <typename Number>
bool ShortestScaled(Number, Decimal&) {
  return false;
}
#endif

template <typename Number>
Decimal Shortest(Number magnitude) {
  Decimal best;
  if (IsSmallWhole(magnitude)) {
    // No shorter decimal reads back as such a number: its digits are its own.
    const auto whole = static_cast<unsigned long long>(magnitude);
    best.length =
        static_cast<int>(std::to_chars(best.digits, best.digits + 20, whole).ptr - best.digits);
    best.exponent = best.length - 1;
    return best;
  }
  if (ShortestScaled(magnitude, best)) return best;
  // A decimal of p digits that reads back gives one of p + 1 that does (a zero more): the fewest
  // digits are found by halving, each step a printf and a read back.
  int exponent = 0;
  const bool power_of_two = std::frexp(magnitude, &exponent) == Number{0.5};
  int fewest = 1;
  int most = std::is_same_v<Number, float> ? 9 : 17;  // always enough
  best = Nearest(magnitude, most);
  while (fewest < most) {
    const int middle = (fewest + most) / 2;
    Decimal found;
    if (ShortestOf(magnitude, middle, power_of_two, found)) {
      best = found;
      most = middle;
    } else {
      fewest = middle + 1;
    }
  }
  return best;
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
  const int exponent_digits = std::abs(decimal.exponent) >= 100 ? 3 : 2;
  const int scientific_length = length + (length > 1 ? 1 : 0) + 2 + exponent_digits;
  if (scientific_length < fixed_length) return Scientific(out, decimal);
  if (point >= length) {
    // A whole number is written exactly, all its digits, not the shortest ones and zeros.
    const Number magnitude = std::fabs(value);
    if (IsSmallWhole(magnitude)) {
      return std::to_chars(out, out + kMostShortestDecimal,
                           static_cast<unsigned long long>(magnitude))
          .ptr;
    }
    char text[kMostShortestDecimal * 12];
    const int whole = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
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
