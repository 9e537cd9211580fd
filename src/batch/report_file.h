// The report of a batch run as it is written: to a temporary file beside its name, renamed into
// place when the run ends (also when it is interrupted, the report then saying so), or to
// standard output. Entries go out as they come, a few at a time, so that the report is never
// held whole.
#ifndef QUELMOR_BATCH_REPORT_FILE_H_
#define QUELMOR_BATCH_REPORT_FILE_H_

#include <string>
#include <string_view>

#include "io/atomic_output.h"
#include "platform/platform.h"

namespace quelmor {

struct ReportFile {
  std::string path;       // as named; "-": standard output
  std::string finalPath;  // where it lands: the name itself, or the file a link names
  std::string temporaryPath;
  platform::File file;
  std::string pending;  // written once it holds a few entries
  bool open = false;    // opened and neither finished nor abandoned
  std::string cause;    // why a write failed; then nothing more is written
};

// Starts the report at `path` with `head`. False with `*cause` set when its temporary file
// cannot be created.
bool OpenReportFile(ReportFile& report, const std::string& path, std::string_view head,
                    TemporaryFiles& files, std::string* cause);

// Adds text to the report (the platform's line ends given to it here).
void AppendToReport(ReportFile& report, std::string_view text);

// Ends the report with `tail` and puts it in place. False with `*cause` set when any of it
// could not be written; nothing is left of it then, and an older report stays as it was.
bool FinishReportFile(ReportFile& report, std::string_view tail, TemporaryFiles& files,
                      std::string* cause);

// Removes a report begun by a run that does not go ahead.
void AbandonReportFile(ReportFile& report, TemporaryFiles& files);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_REPORT_FILE_H_
