// The end of a batch run asked from outside (Ctrl+C, a signal, a closed console).
#ifndef QUELMOR_BATCH_BATCH_END_REQUEST_H_
#define QUELMOR_BATCH_BATCH_END_REQUEST_H_

namespace quelmor {

// `context` is the run's BatchState. The report gets every model that has finished, and says
// that the run was interrupted; the lines of those finished models not printed yet are printed,
// then the totals so far; no temporary file stays behind, and no model is put in place after.
void OnBatchEndRequest(void* context);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_END_REQUEST_H_
