// Finding zero bytes eight at a time in a 64-bit word, without a branch per byte: the well-known
// test for a zero byte in a word (as in the Bit Twiddling Hacks collection), made exact for
// every byte so that the bytes it marks can be counted and located.
#ifndef QUELMOR_BASE_ZERO_BYTES_H_
#define QUELMOR_BASE_ZERO_BYTES_H_

#include <cstdint>

namespace quelmor {

// The top bit of each byte of `word` that is zero, and no other bit. The low seven bits of each
// byte plus 0x7F carry into its top bit unless all are zero; or'd with the byte itself, the top
// bit stays clear only for a zero byte. No carry crosses from one byte into the next.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}
static_assert(ZeroBytes(0x00FF018000007F10u) == 0x8000000080800000u);

// The top bit of each byte of `word` that equals `byte`.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, std::uint8_t byte) {
  return ZeroBytes(word ^ (0x0101010101010101u * byte));
}
static_assert(BytesEqualTo(0x0A0B0A0000000A0Au, 0x0A) == 0x8000800000008080u);

}  // namespace quelmor

#endif  // QUELMOR_BASE_ZERO_BYTES_H_
