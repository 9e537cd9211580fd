// Runs the real converter in a scratch directory, as a user would from a shell, but without a
// controlling terminal so that a failing run does not wait for a key.
#ifndef QUELMOR_TESTKIT_BINARY_RUNNER_H_
#define QUELMOR_TESTKIT_BINARY_RUNNER_H_

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace quelmor::test {

struct RunResult {
  bool exited = false;  // ended by exit, not by a signal
  int status = -1;      // exit status, or the signal number when !exited
  std::string console;  // everything written to standard output
  std::string errors;   // everything written to standard error
};

struct RunOptions {
  bool closeStdout = false;  // start with standard output closed
  // Standard output goes to a pipe whose reader stops after this many bytes (-1: reads all).
  long readerStopsAfter = -1;
  // Files may grow to this many bytes, as on a disk that fills up (-1: no limit); a write past
  // it fails instead of raising a signal.
  long fileSizeLimit = -1;
  // The close of the output with this file name reports a failure (the file is still closed).
  const char* failCloseOf = nullptr;
  // Standard input reads this file, relative to the run's directory (null: /dev/null).
  const char* standardInput = nullptr;
  // Started as root, the run is made as the user nobody, so that file permissions bind it.
  bool asUnprivilegedUser = false;
};

// The converter under test: the build's own binary, or the command that QUELMOR_BINARY names
// (the Windows build run through wine, say).
std::string ConverterPath();

// True when the converter under test is the build's own native binary, into which a library
// can be preloaded.
bool ConverterIsTheBuildsOwn();

// True when the converter under test is a Windows build (run through wine): the environment
// variable QUELMOR_BINARY_IS_WINDOWS is set, as the wine comparison sets it. Its new texts end
// their lines with CR LF where the Linux build's end with LF.
bool ConverterIsForWindows();

// True when the user nobody can start the build's own converter, as RunOptions'
// asUnprivilegedUser runs it: a checkout below a home folder that only root may enter cannot
// be run as anyone else.
bool NobodyCanRunTheConverter();

// The line end of the converter's help, version and batch texts: "\r\n" on Windows, "\n" on Linux.
std::string ConverterLineEnd();

// `path`, written with "/", as the converter under test prints it: with backslashes on Windows.
std::string NativePath(std::string path);

// Runs the converter with `arguments` (the program's name is added) in `directory`, standard
// input from /dev/null (or options.standardInput), in a session of its own.
RunResult RunConverter(const std::filesystem::path& directory,
                       const std::vector<std::string>& arguments, const RunOptions& options = {});

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_BINARY_RUNNER_H_
