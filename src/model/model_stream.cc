#include "model/model_stream.h"

#include <cstring>

namespace quelmor {

bool StartModelStream(ModelStream& stream, std::uint64_t offset) {
  if (stream.capacity < kMinModelBuffer) stream.capacity = kMinModelBuffer;
  stream.buffer = std::make_unique<std::uint8_t[]>(stream.capacity + 1 + kRecordReach);
  stream.bufferStart = offset;
  stream.filled = 0;
  stream.ended = false;
  return stream.source.skip(stream.source.context, offset);
}

void RefillModelStream(ModelStream& stream, std::uint64_t position) {
  std::uint8_t* buffer = stream.buffer.get();
  const std::uint64_t offset = position - stream.bufferStart;
  if (offset < stream.filled) {
    // Keep the tail that the pass at `position` still needs: at most kRecordReach bytes, once
    // per refill.
    const std::size_t keep = stream.filled - static_cast<std::size_t>(offset);
    std::memmove(buffer, buffer + offset, keep);
    stream.filled = keep;
  } else {
    const std::uint64_t gap = offset - stream.filled;
    stream.filled = 0;
    if (gap > 0 && !stream.source.skip(stream.source.context, gap)) stream.ended = true;
  }
  stream.bufferStart = position;
  while (!stream.ended && stream.filled < stream.capacity) {
    const std::size_t got = stream.source.read(stream.source.context, buffer + stream.filled,
                                               stream.capacity - stream.filled);
    if (got == 0) {
      stream.ended = true;
    } else {
      stream.filled += got;
    }
  }
  // Bytes past the file's end read as zero.
  if (stream.ended) std::memset(buffer + stream.filled, 0, 1 + kRecordReach);
}

}  // namespace quelmor
