// The three number formats of every template: "%d"/"%ld" (signed decimal), "%x" (lower-case
// hexadecimal, no prefix) and "%f" (fixed point, six digits after the point, the sign of a
// negative zero kept). None of them looks at the locale. Each writes at `out` and returns the
// end of what it wrote.
#ifndef QUELMOR_DXF_NUMBER_FORMAT_H_
#define QUELMOR_DXF_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quelmor {

inline constexpr std::size_t kMaxDecimalLength = 20;  // "-9223372036854775808"
inline constexpr std::size_t kMaxHexLength = 16;
// The largest double in fixed point: 309 digits, the point, six digits and a sign.
inline constexpr std::size_t kMaxFixedLength = 320;

char* FormatDecimal(char* out, std::int64_t value);
char* FormatHex(char* out, std::uint64_t value);
char* FormatFixed6(char* out, double value);

}  // namespace quelmor

#endif  // QUELMOR_DXF_NUMBER_FORMAT_H_
