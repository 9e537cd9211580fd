#include "driver/run_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/convert_model.h"
#include "model/output_name.h"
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

// A script sets QUELMOR_NO_WAIT so that a failure never waits, even with a terminal at hand.
bool WaitIsWanted() {
  const char* no_wait = std::getenv("QUELMOR_NO_WAIT");
  return no_wait == nullptr || *no_wait == '\0' || std::string_view(no_wait) == "0";
}

bool IsHelpOption(std::string_view argument) {
  return argument == "-h" || argument == "--help" ||
         (!platform::kHelpSlashOption.empty() && argument == platform::kHelpSlashOption);
}

std::string HelpText() {
  std::string options = "-h, --help";
  if (!platform::kHelpSlashOption.empty()) {
    options += ", ";
    options += platform::kHelpSlashOption;
  }
  options.resize(16, ' ');
  return "Usage: quelmor MODEL\n"
         "Converts the MDL model file MODEL into an ASCII DXF drawing beside it, named after the\n"
         "model up to its first dot (leading dots passed over) with .dxf appended, and writes\n"
         "the trace log Dbg.txt in the current directory. Positions of the model file that start\n"
         "no record are listed on standard output.\n"
         "\n  " +
         options +
         "show this text\n"
         "  --version       show the version\n"
         "\n"
         "Exit status 0 after a complete run, 1 after a failure. After a failure quelmor waits\n"
         "for a key on its terminal; QUELMOR_NO_WAIT=1 in the environment turns that off.\n";
}

void WriteConsoleText(std::string_view text) {
  const std::string stored = WithCrLf(text);
  platform::WriteStdout(stored.data(), stored.size());
}

}  // namespace

void FailAndWait(const char* message) {
  const std::string stored = WithCrLf(message);
  // On a console the message shows before the wait; redirected, it reaches its file when the
  // process ends, after the key press.
  const bool console = platform::StdoutIsConsole();
  if (console) platform::WriteStdout(stored.data(), stored.size());
  if (WaitIsWanted()) platform::WaitForKeyPress();
  if (!console) platform::WriteStdout(stored.data(), stored.size());
  platform::ExitProcess(1);
}

int RunConversion(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) FailAndWait(kUsageMessage);
  const std::string& argument = arguments[1];
  // A file of that name is still converted: the options are a fallback, not a new syntax.
  if (IsHelpOption(argument) && !platform::PathExists(argument)) {
    WriteConsoleText(HelpText());
    return 0;
  }
  if (argument == "--version" && !platform::PathExists(argument)) {
    WriteConsoleText("quelmor " QUELMOR_VERSION "\n");
    return 0;
  }

  ModelFile model;
  if (!platform::OpenModelFile(argument, &model.file)) FailAndWait(kCannotOpenInput);

  // An output that names the model file itself would destroy it before it is read.
  const std::string dxf_name = DeriveOutputName(argument, platform::kPathSeparators);
  platform::File dxf_file;
  bool dxf_created = false;
  if (platform::NamesSameFile(model.file, dxf_name) ||
      !platform::OpenOutputFile(dxf_name, &dxf_file, &dxf_created)) {
    FailAndWait(kCannotOpenOutput);
  }
  // The drawing is cut only once the trace log is open too, so that a run which cannot create
  // the trace log leaves an existing drawing whole, and takes back a drawing it created.
  platform::File trace_file;
  if (platform::NamesSameFile(model.file, kTraceLogName) ||
      !platform::CreateOutputFile(kTraceLogName, &trace_file)) {
    if (dxf_created) platform::DiscardCreatedFile(dxf_file, dxf_name);
    FailAndWait(kCannotOpenOutput);
  }
  if (!dxf_created && !platform::TruncateFile(dxf_file)) FailAndWait(kCannotOpenOutput);

  ConversionSinks sinks{.dxf = FileSink(dxf_file),
                        .trace = FileSink(trace_file),
                        .console = ConsoleSink(),
                        .consoleUnbuffered = platform::StdoutIsConsole(),
                        .buffers = {.model = 256 * 1024, .output = 256 * 1024}};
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
