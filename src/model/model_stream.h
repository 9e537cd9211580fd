// The model file as the scan reads it: a sliding buffer over the byte source. Every byte of the
// source is read once; a pass sees the bytes from its position on without copying them.
#ifndef QUELMOR_MODEL_MODEL_STREAM_H_
#define QUELMOR_MODEL_MODEL_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/byte_io.h"

namespace quelmor {

// The window of a pass: the bytes that follow the lead byte.
inline constexpr std::size_t kWindowSize = 2048;
// How far past window byte 0 a pass may read: the longest record (a 0x29 list of 255 entries,
// 3066 bytes) fits, so a list longer than the window is still decoded from the file's own bytes.
inline constexpr std::size_t kRecordReach = 3072;

// The smallest buffer over the model file: a pass must fit in it.
inline constexpr std::size_t kMinModelBuffer = 4096;
static_assert(kMinModelBuffer > kRecordReach, "a pass must fit in the buffer");

struct ModelStream {
  ByteSource source;
  // How many of the file's bytes the buffer holds at most, at least kMinModelBuffer; set before
  // StartModelStream, which makes the buffer.
  std::size_t capacity = kMinModelBuffer;
  // `capacity` bytes of the file, then room for the zero bytes that stand in for what lies past
  // the file's end.
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint64_t bufferStart = 0;  // file offset of buffer[0]
  std::size_t filled = 0;         // bytes of the file in the buffer
  bool ended = false;             // the source has nothing more
};

// Makes the buffer and moves the source to `offset`; false when that fails.
bool StartModelStream(ModelStream& stream, std::uint64_t offset);

// Drops what lies before `position` and reads on from the source.
void RefillModelStream(ModelStream& stream, std::uint64_t position);

// Makes the bytes from `position` on available, kRecordReach + 1 of them, with zero bytes past
// the file's end. Returns a pointer to the byte at `position` and the number of the file's
// bytes from there on (capped at kRecordReach + 1), or nullptr when `position` is at or past
// the end. `position` never goes back.
inline const std::uint8_t* BytesAt(ModelStream& stream, std::uint64_t position,
                                   std::size_t* available) {
  std::uint64_t offset = position - stream.bufferStart;
  if (!stream.ended && (offset > stream.filled || stream.filled - offset < 1 + kRecordReach)) {
    RefillModelStream(stream, position);
    offset = 0;
  }
  if (offset >= stream.filled) return nullptr;
  const std::size_t left = stream.filled - static_cast<std::size_t>(offset);
  *available = left < 1 + kRecordReach ? left : 1 + kRecordReach;
  return stream.buffer.get() + offset;
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_MODEL_STREAM_H_
