/*
 * Checks number-to-text functions against snprintf's output or literal texts. Three small wrappers
 * each give a formatter a stack buffer of that formatter's own maximum length and build a string
 * bounded by what the call returns, so no terminator is needed. The tests share no state except
 * the process's locale, which the last one changes and puts back.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

namespace quelmor {
namespace {

// "%f" of a coordinate, which is always written from its stored text.
std::string Fixed(float value) {
  char text[kMaxWholeTextLength];
  return std::string(text, FormatFixed6(text, WholeTextOf(value)));
}

std::string Decimal(std::int64_t value) {
  char text[kMaxDecimalLength];
  return std::string(text, FormatDecimal(text, value));
}

std::string Hex(std::uint8_t value) {
  char text[kMaxHexLength];
  return std::string(text, FormatHex(text, value));
}

std::string Printf(const char* format, double value) {
  // Large enough for "%f" of any finite double: the largest has 309 digits before the point, and
  // sign, point, six decimals and terminator bring it to 318.
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(NumberFormat, FixedMatchesPrintfForEveryCoordinateTheConverterMeets) {
  // Both ends are included, so 65,537 values; a float holds each of them exactly.
  for (int v = -32768; v <= 32768; ++v) {
    const auto value = static_cast<float>(v);
    ASSERT_EQ(Fixed(value), Printf("%f", static_cast<double>(value))) << v;
  }
}

TEST(NumberFormat, FixedKeepsTheSignOfZero) {
  EXPECT_EQ(Fixed(0.0f), "0.000000");
  EXPECT_EQ(Fixed(-0.0f), "-0.000000");
}

TEST(NumberFormat, DecimalAndHex) {
  // The values step over the 32-bit limits, and the smallest 64-bit one has no positive
  // counterpart, so negating it as a signed number would overflow.
  const struct {
    std::int64_t value;
    const char* text;
  } decimals[] = {{0, "0"},
                  {7, "7"},
                  {-1, "-1"},
                  {6000, "6000"},
                  {2147483647, "2147483647"},
                  {2147483648, "2147483648"},
                  {-2147483648LL, "-2147483648"},
                  {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
                  {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"}};
  for (const auto& d : decimals) EXPECT_EQ(Decimal(d.value), d.text);
  EXPECT_EQ(Hex(0), "0");
  EXPECT_EQ(Hex(7), "7");
  EXPECT_EQ(Hex(0x5C), "5c");
  EXPECT_EQ(Hex(0xAB), "ab");
  EXPECT_EQ(Hex(0xFF), "ff");
}

TEST(NumberFormat, IgnoresTheLocale) {
  // A locale with a decimal comma, where the machine has one; the C locale otherwise.
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
  for (const char* name : locales) {
    if (std::setlocale(LC_ALL, name) == nullptr) continue;
    // Compared with a literal, since snprintf would follow the locale too.
    EXPECT_EQ(Fixed(-32768.0f), "-32768.000000") << name;
    EXPECT_EQ(Decimal(1234567), "1234567") << name;
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quelmor
