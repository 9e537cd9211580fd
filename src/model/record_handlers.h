// The record handlers. Each reads its record from the pass's window, changes the drawing state,
// writes its entities and console lines, and writes its trace line last. None moves the scan.
#ifndef QUELMOR_MODEL_RECORD_HANDLERS_H_
#define QUELMOR_MODEL_RECORD_HANDLERS_H_

#include "model/conversion_state.h"

namespace quelmor {

// Vertex lists.
void OnVertexList1A(ConversionState& state);
void OnVertexList29(ConversionState& state);

// Layer and pen records.
void OnMarker0D(ConversionState& state);
void OnMoveTo(ConversionState& state);
void OnLineTo(ConversionState& state);
void OnViewEffect24(ConversionState& state);
void OnViewEffect39(ConversionState& state);

// Face records.
void OnFaceList2A(ConversionState& state);
void OnFace3E(ConversionState& state);
void OnFaceList7A(ConversionState& state);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_RECORD_HANDLERS_H_
