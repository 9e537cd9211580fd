#include "single/run_conversion.h"

#include <cstdlib>
#include <string_view>

#include "io/file_streams.h"
#include "io/line_ends.h"
#include "model/convert_model.h"
#include "model/output_name.h"
#include "model/trace_log.h"
#include "options/help_text.h"
#include "options/option_names.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

std::string WithCrLf(std::string_view text) {
  std::string stored;
  for (char c : text) {
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  return stored;
}

bool IsHelpOption(std::string_view argument) {
  return argument == "-h" || argument == "--help" ||
         (!platform::kHelpSlashOption.empty() && argument == platform::kHelpSlashOption);
}

void WriteConsoleText(std::string_view text) {
  const std::string stored = WithPlatformLineEnds(text);
  platform::WriteStdout(stored.data(), stored.size());
}

}  // namespace

bool KeyWaitIsWanted() {
  // A script sets QUELMOR_NO_WAIT so that a failure never waits, even with a terminal at hand.
  const char* no_wait = std::getenv("QUELMOR_NO_WAIT");
  return no_wait == nullptr || *no_wait == '\0' || std::string_view(no_wait) == "0";
}

void FailAndWait(const char* message) {
  const std::string stored = WithCrLf(message);
  // On a console the message shows before the wait; redirected, it reaches its file when the
  // process ends, after the key press.
  const bool console = platform::StdoutIsConsole();
  if (console) platform::WriteStdout(stored.data(), stored.size());
  if (KeyWaitIsWanted()) platform::WaitForKeyPress();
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
    WriteConsoleText(VersionText());
    return 0;
  }

  ModelFile model;
  if (!platform::OpenModelFile(argument, &model.file)) {
    // An option misspelt, most likely: the message stays the single run's, and a line on
    // standard error says what went wrong.
    if (argument.starts_with('-') && !platform::PathExists(argument)) {
      std::string hint =
          "quelmor: no file named " + argument + " exists; quelmor --help lists the options\n";
      const std::string nearest = NearestOption(argument);
      if (!nearest.empty()) hint += "quelmor: did you mean " + nearest + "?\n";
      hint = WithPlatformLineEnds(hint);
      platform::WriteStderr(hint.data(), hint.size());
    }
    FailAndWait(kCannotOpenInput);
  }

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
