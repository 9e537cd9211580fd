// The scan over the model file: one pass per position from the scan start (kScanStart in
// convert_model.h, unless told otherwise) to the end.
#ifndef QUELMOR_MODEL_SCAN_H_
#define QUELMOR_MODEL_SCAN_H_

#include "model/conversion_state.h"

namespace quelmor {

// Runs every pass from `scanPosition` until the model file is exhausted. The model stream's
// source must be at the file's start.
void ScanModel(ConversionState& state);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_SCAN_H_
