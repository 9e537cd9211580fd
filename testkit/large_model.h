// A model of over a megabyte, whose outputs a batch job writes through a thread of its own: the
// same records again and again, each group with a few positions that start no record.
#ifndef QUELMOR_TESTKIT_LARGE_MODEL_H_
#define QUELMOR_TESTKIT_LARGE_MODEL_H_

#include <cstdint>

#include "model_builder.h"

namespace quelmor::test {

inline ModelBuilder LargeModel() {
  ModelBuilder model;
  for (int group = 0; model.Position() < (std::int64_t{3} << 19); ++group) {
    const int z = group % 1000;
    model.VertexList29({{0, 0, z}, {100, 0, z}, {100, 100, z}, {0, 100, z}, {50, 50, z + 80}});
    model.FaceList2A({1, 2, 3, 4}).FaceList7A({5, 1, 2, 3, 4});
    model.MoveTo(1).LineTo(5).LineTo(3);
    model.Bytes({0x07, 0xAB, 0x13});
  }
  return model;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_LARGE_MODEL_H_
