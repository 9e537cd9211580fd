// The build switch QUELMOR_PLAIN_TEXT (the CMake option of that name, for the whole build)
// compiles the plain rule in place of every fast path of the text and of the meshes: std::to_chars
// for the numbers, one console line formatted per unrecognised position, the standard library's
// hash maps for the meshes' layers and welding, and vectors grown from empty. The output is the
// same byte for byte; the whole test suite runs under either.
#ifndef QUELMOR_BASE_PLAIN_TEXT_H_
#define QUELMOR_BASE_PLAIN_TEXT_H_

namespace quelmor {

#if defined(QUELMOR_PLAIN_TEXT)
inline constexpr bool kPlainText = true;
#else
inline constexpr bool kPlainText = false;
#endif

}  // namespace quelmor

#endif  // QUELMOR_BASE_PLAIN_TEXT_H_
