// A vertex list whose points tell which slot they stand in: after it, slot k holds the drawing
// point (k, -10k, 100k), so every corner in a drawing names the slot it came from.
#ifndef QUELMOR_TESTKIT_NUMBERED_SLOTS_H_
#define QUELMOR_TESTKIT_NUMBERED_SLOTS_H_

#include <vector>

#include "expected_output.h"
#include "model_builder.h"

namespace quelmor::test {

// A model that begins with a 0x29 list filling slots 1 to `slots`.
inline ModelBuilder WithNumberedSlots(int slots) {
  std::vector<ModelPoint> points;
  for (int k = 1; k <= slots; ++k) points.push_back({k, 100 * k, 10 * k});
  ModelBuilder model;
  model.VertexList29(points);
  return model;
}

// The point of slot `slot` after WithNumberedSlots (slot 0 is the origin).
inline DxfPoint P(int slot) {
  return slot == 0 ? DxfPoint{} : DxfPoint{double(slot), -10.0 * slot, 100.0 * slot};
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_NUMBERED_SLOTS_H_
