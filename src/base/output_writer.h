// A buffered writer over a byte sink. Text is formatted straight into the buffer; the buffer
// goes to the sink when it is full, when the writer is flushed, or after every piece of text
// for a sink that must not hold anything back (the console on a terminal).
#ifndef QUELMOR_BASE_OUTPUT_WRITER_H_
#define QUELMOR_BASE_OUTPUT_WRITER_H_

#include <cstddef>
#include <cstring>
#include <memory>

#include "base/byte_io.h"

namespace quelmor {

// Large enough that the system calls cost little beside the copying of the text. The fuzz build
// makes the buffer small, so that text often meets its end.
#ifndef QUELMOR_OUTPUT_BUFFER_BYTES
#define QUELMOR_OUTPUT_BUFFER_BYTES (256 * 1024)
#endif

struct OutputWriter {
  static constexpr std::size_t kCapacity = QUELMOR_OUTPUT_BUFFER_BYTES;

  ByteSink sink;
  bool unbuffered = false;  // hand every piece of text to the sink at once
  bool failed = false;      // a write to the sink failed; later text is dropped
  std::size_t used = 0;
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kCapacity);
};

// Hands what the buffer holds to the sink.
void FlushWriter(OutputWriter& out);

// Room for at least `size` more bytes (size <= kCapacity); the caller writes them at the pointer
// returned and then calls CommitText with the end of what it wrote.
inline char* ReserveText(OutputWriter& out, std::size_t size) {
  if (OutputWriter::kCapacity - out.used < size) FlushWriter(out);
  return out.buffer.get() + out.used;
}

inline void CommitText(OutputWriter& out, char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer.get());
  if (out.unbuffered) FlushWriter(out);
}

}  // namespace quelmor

#endif  // QUELMOR_BASE_OUTPUT_WRITER_H_
