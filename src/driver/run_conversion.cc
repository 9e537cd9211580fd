#include "driver/run_conversion.h"

#include <cstdint>
#include <string_view>

#include "driver/output_name.h"
#include "model/convert_model.h"
#include "model/trace_log.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

struct ModelFile {
  platform::File file;
  std::uint64_t offset = 0;  // where the next read starts
};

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
        return static_cast<std::size_t>(got);
      },
  };
}

ByteSink FileSink(platform::File& file) {
  return ByteSink{.context = &file, .write = [](void* context, const char* data, std::size_t size) {
                    return platform::WriteFile(*static_cast<platform::File*>(context), data, size);
                  }};
}

// Console text that cannot be written (a reader that went away) is dropped, and later text is
// still tried.
ByteSink ConsoleSink() {
  return ByteSink{.context = nullptr, .write = [](void*, const char* data, std::size_t size) {
                    platform::WriteStdout(data, size);
                    return true;
                  }};
}

std::string WithCrLf(std::string_view text) {
  std::string stored;
  for (char c : text) {
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  return stored;
}

}  // namespace

void FailAndWait(const char* message) {
  const std::string stored = WithCrLf(message);
  // On a console the message shows before the wait; redirected, it reaches its file when the
  // process ends, after the key press.
  const bool console = platform::StdoutIsConsole();
  if (console) platform::WriteStdout(stored.data(), stored.size());
  platform::WaitForKeyPress();
  if (!console) platform::WriteStdout(stored.data(), stored.size());
  platform::ExitProcess(1);
}

int RunConversion(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) FailAndWait(kUsageMessage);
  const std::string& argument = arguments[1];

  ModelFile model;
  if (!platform::OpenModelFile(argument, &model.file)) FailAndWait(kCannotOpenInput);

  // An output that names the model file itself would destroy it before it is read.
  const std::string dxf_name = DeriveOutputName(argument, platform::kPathSeparators);
  platform::File dxf_file;
  if (platform::NamesSameFile(model.file, dxf_name) ||
      !platform::CreateOutputFile(dxf_name, &dxf_file)) {
    FailAndWait(kCannotOpenOutput);
  }
  platform::File trace_file;
  if (platform::NamesSameFile(model.file, kTraceLogName) ||
      !platform::CreateOutputFile(kTraceLogName, &trace_file)) {
    FailAndWait(kCannotOpenOutput);
  }

  ConversionSinks sinks{.dxf = FileSink(dxf_file),
                        .trace = FileSink(trace_file),
                        .console = ConsoleSink(),
                        .consoleUnbuffered = platform::StdoutIsConsole()};
  const ConversionOutcome outcome = ConvertModel(FileSource(model), sinks);

  platform::CloseFile(model.file);
  const bool dxf_closed = platform::CloseFile(dxf_file);
  const bool trace_closed = platform::CloseFile(trace_file);
  if (outcome.dxfFailed || outcome.traceFailed || !dxf_closed || !trace_closed) {
    FailAndWait(kCannotWriteOutput);
  }
  return 0;
}

}  // namespace quelmor
