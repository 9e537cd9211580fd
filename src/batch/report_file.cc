#include "batch/report_file.h"

#include "io/line_ends.h"
#include "platform/system_error_text.h"

namespace quelmor {

namespace {

// Entries are gathered up to this size before they are written: one write for many small
// models, and a bound on what waits in memory.
constexpr std::size_t kPendingReportSize = 64 * 1024;

void WritePending(ReportFile& report) {
  if (report.cause.empty() && !report.pending.empty()) {
    const bool written =
        report.path == "-"
            ? platform::WriteStdout(report.pending.data(), report.pending.size())
            : platform::WriteFile(report.file, report.pending.data(), report.pending.size());
    if (!written) report.cause = platform::LastErrorText();
  }
  report.pending.clear();
}

}  // namespace

bool OpenReportFile(ReportFile& report, const std::string& path, std::string_view head,
                    TemporaryFiles& files, std::string* cause) {
  report.path = path;
  if (path != "-") {
    // A link as the report's name is written through, as the outputs are.
    report.finalPath = platform::LinkedPath(path);
    if (!CreateTemporaryFile(files, report.finalPath, &report.file, &report.temporaryPath)) {
      *cause = platform::LastErrorText();
      return false;
    }
    platform::TakePermissionsOf(report.finalPath, report.file);
  }
  report.open = true;
  AppendToReport(report, head);
  return true;
}

void AppendToReport(ReportFile& report, std::string_view text) {
  report.pending += WithPlatformLineEnds(text);
  if (report.pending.size() >= kPendingReportSize) WritePending(report);
}

bool FinishReportFile(ReportFile& report, std::string_view tail, TemporaryFiles& files,
                      std::string* cause) {
  AppendToReport(report, tail);
  WritePending(report);
  report.open = false;
  if (report.path == "-") {
    *cause = report.cause;
    return cause->empty();
  }
  if (!platform::CloseFile(report.file) && report.cause.empty()) {
    report.cause = platform::LastErrorText();
  }
  if (!report.cause.empty()) {
    DiscardTemporaryFile(files, report.temporaryPath);
    *cause = report.cause;
    return false;
  }
  return CommitTemporaryFile(files, report.temporaryPath, report.finalPath, cause);
}

void AbandonReportFile(ReportFile& report, TemporaryFiles& files) {
  if (!report.open) return;
  report.open = false;
  if (report.path == "-") return;
  platform::CloseFile(report.file);
  DiscardTemporaryFile(files, report.temporaryPath);
}

}  // namespace quelmor
