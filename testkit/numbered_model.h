// Small models that differ by a number, so that a drawing shows which model it came from, and
// the drawing each converts to.
#ifndef QUELMOR_TESTKIT_NUMBERED_MODEL_H_
#define QUELMOR_TESTKIT_NUMBERED_MODEL_H_

#include <string>

#include "convert_in_memory.h"
#include "model_builder.h"

namespace quelmor::test {

// Four vertices spread by `number`, a face over them and a pen line.
inline ModelBuilder NumberedModel(int number) {
  ModelBuilder model;
  model.VertexList29({{0, 0, 0}, {number, 0, 0}, {number, number, 0}, {0, number, 10}});
  model.FaceList2A({1, 2, 3, 4});
  model.MoveTo(1).LineTo(3);
  return model;
}

inline std::string NumberedDrawing(int number) {
  return ConvertInMemory(NumberedModel(number).bytes()).dxf;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_NUMBERED_MODEL_H_
