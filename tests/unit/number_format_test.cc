#include "base/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace quelmor {
namespace {

std::string Fixed(double value) {
  char text[kMaxFixedLength];
  return std::string(text, FormatFixed6(text, value));
}

std::string Decimal(std::int64_t value) {
  char text[kMaxDecimalLength];
  return std::string(text, FormatDecimal(text, value));
}

std::string Hex(std::uint64_t value) {
  char text[kMaxHexLength];
  return std::string(text, FormatHex(text, value));
}

std::string FixedByPrintf(double value) {
  char text[kMaxFixedLength];
  return std::string(text, number_detail::FormatFixed6ByPrintf(text, value));
}

std::string Printf(const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(NumberFormat, FixedMatchesPrintfForEveryCoordinateTheConverterMeets) {
  for (int v = -32768; v <= 32768; ++v) {
    const double value = static_cast<float>(v);
    ASSERT_EQ(Fixed(value), Printf("%f", value)) << v;
  }
}

TEST(NumberFormat, FixedKeepsTheSignOfZero) {
  EXPECT_EQ(Fixed(0.0), "0.000000");
  EXPECT_EQ(Fixed(-0.0), "-0.000000");
  EXPECT_EQ(Fixed(static_cast<double>(-0.0f)), "-0.000000");
}

// Values off the whole-number path: ties, tiny and huge magnitudes, the limits of double.
const double kOtherValues[] = {0.5,
                               -0.5,
                               1e-7,
                               5e-7,
                               -5e-7,
                               0.0000005,
                               2.5e-6,
                               1.0000005,
                               123.4567895,
                               1e15,
                               1e15 + 1,
                               -1e17,
                               1.5e300,
                               -2.2250738585072014e-308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min()};

TEST(NumberFormat, FixedRoundsOtherValuesLikePrintf) {
  for (double value : kOtherValues) EXPECT_EQ(Fixed(value), Printf("%f", value)) << value;
}

// The general path of a standard library without a floating-point to_chars.
TEST(NumberFormat, FixedByPrintfMatchesPrintf) {
  for (double value : kOtherValues) EXPECT_EQ(FixedByPrintf(value), Printf("%f", value)) << value;
  for (int v = -32768; v <= 32768; v += 7) {
    const double value = static_cast<float>(v) + 0.25;
    ASSERT_EQ(FixedByPrintf(value), Printf("%f", value)) << v;
  }
  EXPECT_EQ(FixedByPrintf(-0.0), "-0.000000");
  EXPECT_EQ(FixedByPrintf(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(FixedByPrintf(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberFormat, DecimalAndHex) {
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
    EXPECT_EQ(Fixed(-32768.0), "-32768.000000") << name;
    EXPECT_EQ(Fixed(0.5), "0.500000") << name;
    EXPECT_EQ(FixedByPrintf(-1234.5), "-1234.500000") << name;
    EXPECT_EQ(Decimal(1234567), "1234567") << name;
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quelmor
