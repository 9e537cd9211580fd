// The conversion's only contact with the outside: one byte source (the model file) and byte
// sinks (the drawing, the trace log, the console). Files, memory buffers and test doubles all
// come in through these two plain structs.
#ifndef QUELMOR_BASE_BYTE_IO_H_
#define QUELMOR_BASE_BYTE_IO_H_

#include <cstddef>
#include <cstdint>

namespace quelmor {

// Reads the model file in order. `skip` moves the read position forward by `count` bytes (false
// when that fails); `read` fills up to `size` bytes and returns the count, 0 at the end of the
// source (an error counts as the end).
struct ByteSource {
  void* context = nullptr;
  bool (*skip)(void* context, std::uint64_t count) = nullptr;
  std::size_t (*read)(void* context, std::uint8_t* data, std::size_t size) = nullptr;
};

// Takes bytes in order; returns false when they could not all be stored. A sink without a
// `write` takes nothing, and the text meant for it need not even be formatted.
struct ByteSink {
  void* context = nullptr;
  bool (*write)(void* context, const char* data, std::size_t size) = nullptr;
};

}  // namespace quelmor

#endif  // QUELMOR_BASE_BYTE_IO_H_
