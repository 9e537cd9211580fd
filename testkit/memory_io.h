// Byte sources and sinks over memory, for the tests, the benchmarks and the fuzz target.
#ifndef QUELMOR_TESTKIT_MEMORY_IO_H_
#define QUELMOR_TESTKIT_MEMORY_IO_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/byte_io.h"

namespace quelmor::test {

struct MemoryInput {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
};

inline ByteSource MemorySource(MemoryInput& input) {
  return ByteSource{
      .context = &input,
      .skip =
          [](void* context, std::uint64_t count) {
            auto& in = *static_cast<MemoryInput*>(context);
            in.offset = static_cast<std::size_t>(
                std::min<std::uint64_t>(in.size, std::uint64_t{in.offset} + count));
            return true;
          },
      .read =
          [](void* context, std::uint8_t* data, std::size_t size) {
            auto& in = *static_cast<MemoryInput*>(context);
            const std::size_t count = std::min(size, in.size - in.offset);
            if (count > 0) std::memcpy(data, in.data + in.offset, count);
            in.offset += count;
            return count;
          },
  };
}

inline ByteSink StringSink(std::string& text) {
  return ByteSink{.context = &text, .write = [](void* context, const char* data, std::size_t size) {
                    static_cast<std::string*>(context)->append(data, size);
                    return true;
                  }};
}

// A sink that stores nothing and counts what it was given.
inline ByteSink CountingSink(std::uint64_t& count) {
  return ByteSink{.context = &count, .write = [](void* context, const char*, std::size_t size) {
                    *static_cast<std::uint64_t*>(context) += size;
                    return true;
                  }};
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_MEMORY_IO_H_
