// The life of the process around the conversion: the argument, the three files, the failure
// path and the exit status.
#ifndef QUELMOR_SINGLE_RUN_CONVERSION_H_
#define QUELMOR_SINGLE_RUN_CONVERSION_H_

#include <string>
#include <vector>

namespace quelmor {

inline constexpr char kUsageMessage[] = "Usage QUELMOR file.MDL\n";
inline constexpr char kCannotOpenInput[] = "cannot open inputfile\n";
inline constexpr char kCannotOpenOutput[] = "cannot open outputfile\n";
inline constexpr char kCannotWriteOutput[] = "cannot write outputfile\n";

// Returns 0 after a complete run; every failure ends the process in FailAndWait instead.
// `arguments` holds the program's name first.
int RunConversion(const std::vector<std::string>& arguments);

// False when the environment asks that a failure never wait (QUELMOR_NO_WAIT set, not to "" or
// "0").
bool KeyWaitIsWanted();

// Shows the message (its line end stored as CR LF, like all console text), waits for one key
// press on the console and ends the process with status 1.
[[noreturn]] void FailAndWait(const char* message);

}  // namespace quelmor

#endif  // QUELMOR_SINGLE_RUN_CONVERSION_H_
