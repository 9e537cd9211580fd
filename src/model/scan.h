// The scan over the model file: one pass per position from offset 6000 to the end.
#ifndef QUELMOR_MODEL_SCAN_H_
#define QUELMOR_MODEL_SCAN_H_

#include "driver/conversion_state.h"

namespace quelmor {

// Runs every pass until the model file is exhausted. The model stream's source must be at the
// file's start.
void ScanModel(ConversionState& state);

// Recognises the record at window byte 0, runs its handler and moves `scanPosition` past it, or
// reports the position on the console and moves one byte on (and so on over the positions after
// it that start no record either and lie wholly in this pass's window).
void DispatchRecord(ConversionState& state);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_SCAN_H_
