// The scan over the model file: one pass per position from offset 6000 to the end.
#ifndef QUELMOR_MODEL_SCAN_H_
#define QUELMOR_MODEL_SCAN_H_

#include "driver/conversion_state.h"

namespace quelmor {

// Runs every pass until the model file is exhausted. The model stream's source must be at the
// file's start.
void ScanModel(ConversionState& state);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_SCAN_H_
