// A buffered writer over a byte sink. Text is formatted straight into the buffer; the buffer
// goes to the sink when it is full, when the writer is flushed, or after every piece of text
// for a sink that must not hold anything back (the console on a terminal).
#ifndef QUELMOR_BASE_OUTPUT_WRITER_H_
#define QUELMOR_BASE_OUTPUT_WRITER_H_

#include <cstddef>
#include <memory>

#include "base/byte_io.h"

namespace quelmor {

// The smallest buffer a writer may have: every piece of text that the conversion reserves in
// one go (an entity, a batch of console lines) fits in it, which the templates' users check
// at compile time.
inline constexpr std::size_t kMinOutputCapacity = 2048;

struct OutputWriter {
  ByteSink sink;
  bool unbuffered = false;  // hand every piece of text to the sink at once
  bool failed = false;      // a write to the sink failed; later text is dropped
  // The buffer's size, chosen by whoever makes the writer; at least kMinOutputCapacity.
  std::size_t capacity = kMinOutputCapacity;
  std::size_t used = 0;
  // Left unset (not std::make_unique, which sets it to zeros): the buffer of an output that
  // takes no text, or little, then costs no page of memory.
  std::unique_ptr<char[]> buffer = std::unique_ptr<char[]>(new char[capacity]);
};

// Hands what the buffer holds to the sink.
void FlushWriter(OutputWriter& out);

// Whether the sink keeps any text: one that keeps none is spared the formatting of it.
inline bool TakesText(const OutputWriter& out) {
  return out.sink.write != nullptr;
}

// Room for at least `size` more bytes (size <= kMinOutputCapacity); the caller writes them at the
// pointer returned and then calls CommitText with the end of what it wrote.
inline char* ReserveText(OutputWriter& out, std::size_t size) {
  if (out.capacity - out.used < size) FlushWriter(out);
  return out.buffer.get() + out.used;
}

inline void CommitText(OutputWriter& out, char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer.get());
  if (out.unbuffered) FlushWriter(out);
}

// `size` bytes of any length (a long name, a binary list), in pieces that fit the buffer.
void WriteBytes(OutputWriter& out, const void* data, std::size_t size);

}  // namespace quelmor

#endif  // QUELMOR_BASE_OUTPUT_WRITER_H_
