// The DXF file's name, derived from the model file's path.
#ifndef QUELMOR_MODEL_OUTPUT_NAME_H_
#define QUELMOR_MODEL_OUTPUT_NAME_H_

#include <string>
#include <string_view>

namespace quelmor {

// Keeps the directory part (everything up to the last of `separators`) as it stands; of the
// last component it passes over the leading dots, takes the characters up to the next dot and
// appends ".dxf". So the drawing lands beside the model file: "../models/cube.mdl" gives
// "../models/cube.dxf", "ship.hull.mdl" gives "ship.dxf".
std::string DeriveOutputName(std::string_view argument, std::string_view separators);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_OUTPUT_NAME_H_
