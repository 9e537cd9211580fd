// The model file as the conversion's byte source, and open files as its byte sinks: what the
// single run and the batch mode hand ConvertModel.
#ifndef QUELMOR_IO_FILE_STREAMS_H_
#define QUELMOR_IO_FILE_STREAMS_H_

#include <atomic>
#include <cstdint>

#include "base/byte_io.h"
#include "platform/platform.h"

namespace quelmor {

struct ModelFile {
  platform::File file;
  std::uint64_t offset = 0;  // where the next read starts
  // When not null, kept at `offset` for another thread to read (a batch run's progress).
  std::atomic<std::uint64_t>* reached = nullptr;
};

ByteSource FileSource(ModelFile& model);

ByteSink FileSink(platform::File& file);

// Console text that cannot be written (a reader that went away) is dropped, and later text is
// still tried.
ByteSink ConsoleSink();

// Takes everything and keeps nothing: an output that was not asked for, whose text the
// conversion does not even format.
ByteSink DiscardingSink();

}  // namespace quelmor

#endif  // QUELMOR_IO_FILE_STREAMS_H_
