#include "io/file_streams.h"

namespace quelmor {

ByteSource FileSource(ModelFile& model) {
  return ByteSource{
      .context = &model,
      .skip =
          [](void* context, std::uint64_t count) {
            auto& in = *static_cast<ModelFile*>(context);
            if (platform::SeekFile(in.file, in.offset + count)) {
              in.offset += count;
              return true;
            }
            // A stream that cannot be positioned is read and the bytes dropped.
            std::uint8_t dropped[4096];
            while (count > 0) {
              const std::size_t wanted =
                  count < sizeof dropped ? static_cast<std::size_t>(count) : sizeof dropped;
              const std::int64_t got = platform::ReadFile(in.file, dropped, wanted);
              if (got < 0) return false;
              if (got == 0) break;
              count -= static_cast<std::uint64_t>(got);
              in.offset += static_cast<std::uint64_t>(got);
            }
            return true;
          },
      .read = [](void* context, std::uint8_t* data, std::size_t size) -> std::size_t {
        auto& in = *static_cast<ModelFile*>(context);
        const std::int64_t got = platform::ReadFile(in.file, data, size);
        // A read error ends the model file like its end does.
        if (got <= 0) return 0;
        in.offset += static_cast<std::uint64_t>(got);
        if (in.reached != nullptr) in.reached->store(in.offset, std::memory_order_relaxed);
        return static_cast<std::size_t>(got);
      },
  };
}

ByteSink FileSink(platform::File& file) {
  return ByteSink{.context = &file, .write = [](void* context, const char* data, std::size_t size) {
                    return platform::WriteFile(*static_cast<platform::File*>(context), data, size);
                  }};
}

ByteSink ConsoleSink() {
  return ByteSink{.context = nullptr, .write = [](void*, const char* data, std::size_t size) {
                    platform::WriteStdout(data, size);
                    return true;
                  }};
}

ByteSink DiscardingSink() {
  return ByteSink{};
}

}  // namespace quelmor
