// Which models the arguments of a batch run stand for: each MODEL as named, each FOLDER's
// entries whose names end in .mdl (with --recursive its sub-folders' too), and one model only
// where two arguments name the same file.
#ifndef QUELMOR_BATCH_BATCH_INPUTS_H_
#define QUELMOR_BATCH_BATCH_INPUTS_H_

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/path_rules.h"
#include "platform/platform.h"

namespace quelmor {

struct FoundModel {
  std::string path;         // as named, or the folder's path joined with the entry's name
  std::string relativeDir;  // below the FOLDER argument, with a trailing separator
  // Set when it cannot be converted, whatever the path names now: the line's text.
  std::string failure;
};

struct FoundModels {
  std::vector<FoundModel> models;
  // One line for each model that was named again and is converted once, at its first place.
  std::vector<std::string> notes;
};

// In the order of the arguments; a folder's entries sorted by name (on Windows without regard
// to case, as Explorer sorts them), a sub-folder's models at the sub-folder's place among them.
// Every entry whose name ends in .mdl, in any case, that is not a folder is a model: a link to
// nothing or a path past the system's limit fails with its line, never left out.
FoundModels FindModels(const BatchOptions& options);

// The line's text for a model that cannot be opened, with the cause when there is one: the path
// out of reach, a link to nothing, or something that is no file ("not a regular file").
std::string CannotOpenModel(const platform::PathInfo& info);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_INPUTS_H_
