// The batch mode: many models in one run, each converted as a single run converts it, in
// parallel, reported one line per model in the order of the arguments.
#ifndef QUELMOR_BATCH_BATCH_RUN_H_
#define QUELMOR_BATCH_BATCH_RUN_H_

#include <string>
#include <vector>

namespace quelmor {

// Exit status 0 when every model was converted, 1 when any failed or was refused, 2 for a wrong
// command line. `arguments` holds the program's name first.
int RunBatch(const std::vector<std::string>& arguments);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_RUN_H_
