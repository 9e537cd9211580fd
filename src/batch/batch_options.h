// The batch mode's command line: which command lines select it, and what they ask for.
#ifndef QUELMOR_BATCH_BATCH_OPTIONS_H_
#define QUELMOR_BATCH_BATCH_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "batch/output_formats.h"

namespace quelmor {

struct BatchOptions {
  std::vector<std::string> inputs;  // models and folders, in the order given
  std::string outputDir;            // empty: each output beside its model
  bool recursive = false;
  bool trace = false;
  bool listing = false;
  bool quiet = false;
  unsigned jobs = 0;   // 0: one per hardware thread
  std::string report;  // empty: none; "-": standard output
  // A list file of more models and folders, after those of the command line (empty: none; "-":
  // standard input); one a line, or NUL-separated with `nulSeparated` (-0).
  std::string filesFrom;
  bool nulSeparated = false;
  OutputFormats formats;  // --format
  bool dryRun = false;    // print the plan, write nothing
  // The drawing named by the model's whole file name without its .mdl, not up to its first dot.
  bool fullNames = false;
  bool skipExisting = false;  // a model whose outputs all exist is skipped
  bool newer = false;         // ... whose outputs are all newer than the model
  // Patterns of paths below a FOLDER argument whose entries are left out (ExcludeMatches).
  std::vector<std::string> excludes;
  bool help = false;
  bool version = false;

  bool operator==(const BatchOptions&) const = default;
};

// True when the argument is spelled as one of the batch mode's options (-b, --batch, -o,
// --output-dir, -r, --recursive, --trace, --listing, -j, --jobs, -q, --quiet, --report,
// --files-from, -0, --format, --dry-run, --names, --skip-existing, --newer, --exclude, with an
// attached value or with short flags run together).
bool IsBatchOption(std::string_view argument);

// True when the command line (program name first) asks for the batch mode: an argument before
// any "--" that is a batch option. A single argument that names an existing file is a model,
// whatever its spelling, as it always was.
bool WantsBatchMode(const std::vector<std::string>& arguments);

// Parses the command line (program name first). False with `*error` set, a one-line text that
// names the option at fault, when it is wrong.
bool ParseBatchOptions(const std::vector<std::string>& arguments, BatchOptions* options,
                       std::string* error);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_OPTIONS_H_
