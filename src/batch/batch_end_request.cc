#include "batch/batch_end_request.h"

#include <mutex>
#include <string>

#include "batch/batch_lines.h"
#include "batch/batch_report.h"
#include "batch/batch_state.h"
#include "io/atomic_output.h"

namespace quelmor {

void OnBatchEndRequest(void* context) {
  auto& state = *static_cast<BatchState*>(context);
  std::string lines;
  {
    const std::unique_lock<std::timed_mutex> print_held(state.printLock, kEndRequestPatience);
    // Kept to the end of the process: a model whose outputs are in place is done, and no job
    // puts another one's in place from here on.
    const bool finishing_held = state.finishing.try_lock_for(kEndRequestPatience);
    if (print_held.owns_lock() && finishing_held && state.plan != nullptr) {
      const std::lock_guard<std::mutex> held(state.lock);
      for (std::size_t i = state.printed; i < state.done.size(); ++i) {
        if (!state.done[i]) continue;
        Account(state, i, state.results[i], state.entries[i]);
        if (!state.quiet || !(state.results[i].converted || (*state.plan)[i].skipped))
          lines += ModelLine((*state.plan)[i], state.results[i]);
      }
      lines += "interrupted: " + TotalsLine(state.totals);
      std::string cause;
      if (state.report.open) {
        FinishReportFile(state.report, ReportTail(state.totals, state.done.size(), true),
                         state.temporaryFiles, &cause);
      }
    }
  }
  RemoveAllTemporaryFiles(state.temporaryFiles);
  // The lines of every model that finished, and what was done, after those being printed: a
  // reader that stopped reading holds the end up only so long.
  const std::unique_lock<std::timed_mutex> printing(state.printing, kEndRequestPatience);
  if (!lines.empty()) PrintWithin(state.print, lines, kEndRequestPatience);
}

}  // namespace quelmor
