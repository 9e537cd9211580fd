/*
 * Checks how a drawing's name is derived from a model argument, with tables of arguments and
 * expected names. The folder part is kept as written; in the name after the last separator,
 * leading dots go, the rest is cut at its next dot and ".dxf" is added. The separators are passed
 * in, so both tables run on every system.
 */
#include "model/output_name.h"

#include <gtest/gtest.h>

namespace quelmor {
namespace {

TEST(DeriveOutputName, PosixPaths) {
  const struct {
    const char* argument;
    const char* name;
  } cases[] = {
      {"cube.mdl", "cube.dxf"},
      {"CUBE.MDL", "CUBE.dxf"},
      {"cube", "cube.dxf"},
      {"cube.", "cube.dxf"},
      {"ship.hull.mdl", "ship.dxf"},
      {".cube.mdl", "cube.dxf"},
      {"..cube.mdl", "cube.dxf"},
      {"./cube.mdl", "./cube.dxf"},
      {"../models/cube.mdl", "../models/cube.dxf"},
      {"my.models/cube.mdl", "my.models/cube.dxf"},
      {"/abs/dir/ship.hull.mdl", "/abs/dir/ship.dxf"},
      {"dir/.hidden.mdl", "dir/hidden.dxf"},
      {"My Models/cube.mdl", "My Models/cube.dxf"},
      {"...", ".dxf"},
      {"dir/...", "dir/.dxf"},
      {"", ".dxf"},
      {"C:\\models\\cube.mdl", "C:\\models\\cube.dxf"},  // backslashes are ordinary on POSIX
  };
  for (const auto& c : cases) EXPECT_EQ(DeriveOutputName(c.argument, "/"), c.name) << c.argument;
}

TEST(DeriveOutputName, WindowsPaths) {
  const struct {
    const char* argument;
    const char* name;
  } cases[] = {
      {"C:\\models\\cube.mdl", "C:\\models\\cube.dxf"},
      {"C:\\my.models\\cube.mdl", "C:\\my.models\\cube.dxf"},
      {".\\cube.mdl", ".\\cube.dxf"},
      {"..\\models\\cube.mdl", "..\\models\\cube.dxf"},
      {"C:\\My Models\\cube.mdl", "C:\\My Models\\cube.dxf"},
      {"C:cube.mdl", "C:cube.dxf"},
      {"D:.cube.mdl", "D:cube.dxf"},
      {"mixed/dir\\ship.hull.mdl", "mixed/dir\\ship.dxf"},
      {"cube.mdl", "cube.dxf"},
  };
  for (const auto& c : cases) {
    // The colon counts as a separator for drive-relative paths: in "D:.cube.mdl" the name starts
    // after "D:", loses its dot and gives "D:cube.dxf".
    EXPECT_EQ(DeriveOutputName(c.argument, "\\/:"), c.name) << c.argument;
  }
}

}  // namespace
}  // namespace quelmor
