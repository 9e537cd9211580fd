// Outputs that appear whole or not at all: each is written under a temporary name in its own
// folder and renamed into place once complete. The temporary files are listed, so that a run
// ended from outside (Ctrl+C, a signal, a closed console) removes every one of them.
#ifndef QUELMOR_IO_ATOMIC_OUTPUT_H_
#define QUELMOR_IO_ATOMIC_OUTPUT_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quelmor {

// The temporary files that exist now. One lock orders their making, renaming and removal
// against the end of the process, so that none is made or left after RemoveAllTemporaryFiles.
struct TemporaryFiles {
  std::mutex lock;
  std::vector<std::string> paths;
  std::uint64_t seed = 0;  // varies the names between runs
  std::uint64_t made = 0;  // and between the files of one run
};

// Creates a file for writing in the folder of `final_path`, named by TemporaryFileName.
bool CreateTemporaryFile(TemporaryFiles& files, const std::string& final_path, platform::File* file,
                         std::string* temporary_path);

// Renames the closed temporary file to `final_path`, replacing what is there; when it cannot,
// removes it and sets `*cause` (unless null) to why the rename failed.
bool CommitTemporaryFile(TemporaryFiles& files, const std::string& temporary_path,
                         const std::string& final_path, std::string* cause = nullptr);

// Removes a temporary file that will not be committed.
void DiscardTemporaryFile(TemporaryFiles& files, const std::string& temporary_path);

// For the end of the process: removes every temporary file and keeps the lock, so that no
// other thread makes or renames one afterwards.
void RemoveAllTemporaryFiles(TemporaryFiles& files);

}  // namespace quelmor

#endif  // QUELMOR_IO_ATOMIC_OUTPUT_H_
