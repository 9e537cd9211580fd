/*
 * Rejects output places that a batch run could not use and writes the reason to `*error`.
 * CheckOutputPlaces needs only the options: it looks up the report's path and the output folder on
 * disk and creates neither. CheckReportAgainstPlan needs the finished plan, as the output paths
 * are found there. MakeOutputFolder is the one step here that changes the file system.
 */
#include "batch/batch_checks.h"

#include "batch/batch_report.h"
#include "platform/platform.h"
#include "platform/system_error_text.h"

namespace quelmor {

namespace {

// The folder that a file named `path` goes into: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t end = path.find_last_of(platform::kPathSeparators);
  if (end == std::string::npos) return ".";
  // "/r.json", or "C:\r.json": the root itself.
  if (end == 0 || path[end] == ':' || (end == 2 && path[1] == ':')) return path.substr(0, end + 1);
  // "out/r.json" has its last separator at 3 and gives "out". A root keeps its separator above,
  // because "" names no folder and "C:" alone means the current folder of that drive.
  return path.substr(0, end);
}

// Only the first kReportMarkSize bytes are read, and LooksLikeReport judges them. `*cause` is set
// whenever the result is false.
bool IsEarlierReport(const std::string& path, std::string* cause) {
  platform::File file;
  if (!platform::OpenModelFile(path, &file)) {
    *cause = "cannot read it: " + platform::LastErrorText();
    return false;
  }
  std::string start(kReportMarkSize, '\0');
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the mark is full.
  // Zero (the end) or a negative result stops it early.
  while (got < start.size()) {
    const std::int64_t read = platform::ReadFile(file, start.data() + got, start.size() - got);
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  platform::CloseFile(file);
  // Drops the zero bytes that were never filled: a 3-byte file is judged by its 3 bytes alone.
  start.resize(got);
  if (LooksLikeReport(start)) return true;
  *cause =
      "the file exists and is not a report of quelmor's; name a new file, or remove that one "
      "first";
  return false;
}

bool CheckReportPath(const std::string& report, std::string* error) {
  if (report.empty() || report == "-") return true;
  const std::string named = "--report " + report + ": ";
  const platform::PathInfo info = platform::QueryPath(report);
  std::string cause;
  switch (info.kind) {
    case platform::PathKind::kFolder:
      *error = named + "is a folder; name a file in it";
      return false;
    case platform::PathKind::kOther:
      *error = named + "is not a regular file";
      return false;
    case platform::PathKind::kFile:
      if (IsEarlierReport(report, &cause)) return true;
      *error = named + cause;
      return false;
    case platform::PathKind::kMissing:
      break;
  }
  // Nothing has this name yet, so its folder decides. The folder comes from the path that
  // LinkedPath gives, not from the name as typed.
  const std::string folder = FolderOf(platform::LinkedPath(report));
  const platform::PathInfo folder_info = platform::QueryPath(folder);
  if (folder_info.kind == platform::PathKind::kFolder) return true;
  *error =
      named + "the folder " + folder +
      (folder_info.kind == platform::PathKind::kMissing ? " does not exist" : " is not a folder");
  return false;
}

}  // namespace

bool CheckOutputPlaces(const BatchOptions& options, std::string* error) {
  if (!CheckReportPath(options.report, error)) return false;
  if (options.outputDir.empty()) return true;
  const platform::PathInfo info = platform::QueryPath(options.outputDir);
  // A missing folder passes, since MakeOutputFolder can still make it.
  if (info.kind == platform::PathKind::kFile || info.kind == platform::PathKind::kOther) {
    *error = "--output-dir " + options.outputDir + ": is a file, not a folder";
    return false;
  }
  return true;
}

bool CheckReportAgainstPlan(const BatchOptions& options, const std::vector<PlannedModel>& plan,
                            std::string* error) {
  if (options.report.empty() || options.report == "-") return true;
  const PlannedModel* user = FindInPlan(plan, options.report);
  if (user == nullptr) return true;
  *error = "--report " + options.report + " is a model or an output of " + user->model;
  return false;
}

bool MakeOutputFolder(const BatchOptions& options, std::string* error) {
  if (options.outputDir.empty() || platform::MakeFolders(options.outputDir)) return true;
  *error = "--output-dir " + options.outputDir +
           ": cannot make the folder: " + platform::LastErrorText();
  return false;
}

}  // namespace quelmor
