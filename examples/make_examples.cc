// Writes the example models into a directory, or with --check compares the files there with
// what it would write. Every example is made here from records, byte for byte.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model_builder.h"

namespace {

using quelmor::test::ModelBuilder;
using quelmor::test::ModelPoint;

// Model axes: a and b span the ground, c is the height; the drawing shows (a, -c, b).

// A closed cube of six quadrilaterals, one 0x2A record each.
ModelBuilder Cube() {
  ModelBuilder m;
  m.VertexList29({{0, 0, 0},
                  {100, 0, 0},
                  {100, 100, 0},
                  {0, 100, 0},
                  {0, 0, 100},
                  {100, 0, 100},
                  {100, 100, 100},
                  {0, 100, 100}});
  m.FaceList2A({1, 2, 3, 4});  // bottom
  m.FaceList2A({5, 8, 7, 6});  // top
  m.FaceList2A({1, 5, 6, 2});
  m.FaceList2A({2, 6, 7, 3});
  m.FaceList2A({3, 7, 8, 4});
  m.FaceList2A({4, 8, 5, 1});
  return m;
}

std::vector<ModelPoint> Circle(int corners, int radius, int height) {
  std::vector<ModelPoint> points;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners;
    points.push_back({static_cast<int>(std::lround(radius * std::cos(angle))),
                      static_cast<int>(std::lround(radius * std::sin(angle))), height});
  }
  return points;
}

// A cone: its base is one 0x7A fan of twelve corners, its mantle twelve triangles.
ModelBuilder Fan() {
  ModelBuilder m;
  std::vector<ModelPoint> points = Circle(12, 200, 0);
  points.push_back({0, 0, 300});  // slot 13, the apex
  m.VertexList29(points);
  std::vector<int> base;
  for (int k = 12; k >= 1; --k) base.push_back(k);
  m.FaceList7A(base);
  for (int k = 1; k <= 12; ++k) m.FaceList2A({k, k % 12 + 1, 13});
  return m;
}

// A hexagonal prism: each cap is one 0x3E face of six corners (a closed polyline), each side
// a 0x3E quadrilateral, which splits into two triangles.
ModelBuilder Prism() {
  ModelBuilder m;
  std::vector<ModelPoint> points = Circle(6, 150, 0);
  const std::vector<ModelPoint> top = Circle(6, 150, 250);
  points.insert(points.end(), top.begin(), top.end());
  m.VertexList29(points);
  m.Face3E({6, 5, 4, 3, 2, 1});
  m.Face3E({7, 8, 9, 10, 11, 12});
  for (int k = 1; k <= 6; ++k) m.Face3E({k, k % 6 + 1, k % 6 + 7, k + 6});
  return m;
}

// A house drawn with the pen: a walk of lines over the corners of a cube and its roof ridge.
ModelBuilder Wireframe() {
  ModelBuilder m;
  m.VertexList29({{0, 0, 0},
                  {200, 0, 0},
                  {200, 150, 0},
                  {0, 150, 0},
                  {0, 0, 120},
                  {200, 0, 120},
                  {200, 150, 120},
                  {0, 150, 120},
                  {0, 75, 200},
                  {200, 75, 200}});
  m.MoveTo(1);
  for (int slot : {2, 3, 4, 1, 5, 6, 7, 8, 5, 9, 10, 6}) m.LineTo(slot);
  m.MoveTo(2).LineTo(6);
  m.MoveTo(3).LineTo(7).LineTo(10);
  m.MoveTo(4).LineTo(8).LineTo(9);
  return m;
}

// Four panels, each on a layer that a view effect chooses; between them stretches of bytes
// that start no record, as texture data would, which the converter lists on the console.
ModelBuilder Layers() {
  ModelBuilder m;
  m.VertexList29({{0, 0, 0},
                  {100, 0, 0},
                  {100, 0, 100},
                  {0, 0, 100},
                  {150, 0, 0},
                  {250, 0, 0},
                  {250, 0, 100},
                  {150, 0, 100}});
  m.ViewEffect24(0x52);  // layer 500
  m.FaceList2A({1, 2, 3, 4});
  m.Bytes({0x11, 0x42, 0x7F, 0x00});  // texture bytes
  m.ViewEffect24(0x5A);               // layer 501
  m.FaceList2A({5, 6, 7, 8});
  m.ViewEffect39(0x5C);  // layer 502: the byte after it is 0x29, not followed by 0x00
  m.Bytes({0x29, 0x01});
  m.MoveTo(1).LineTo(6);
  m.ViewEffect24(0x62);  // layer 503
  m.MoveTo(4).LineTo(7);
  // A second vertex list names its own layer again (its scan position).
  m.VertexList1A({{0, 0, 200}, {250, 0, 200}});
  m.MoveTo(1).LineTo(2);
  return m;
}

struct Example {
  const char* name;
  std::function<ModelBuilder()> make;
};

const Example kExamples[] = {
    {"cube.mdl", Cube},           {"fan.mdl", Fan},       {"prism.mdl", Prism},
    {"wireframe.mdl", Wireframe}, {"layers.mdl", Layers},
};

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_examples [--check] DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[argc - 1];
  int status = 0;
  for (const Example& example : kExamples) {
    const std::string path = directory + "/" + example.name;
    const std::string bytes = example.make().str();
    if (check) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream stored;
      stored << in.rdbuf();
      if (!in || stored.str() != bytes) {
        std::fprintf(stderr, "%s differs from what make_examples writes\n", path.c_str());
        status = 1;
      }
    } else {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        status = 1;
      }
    }
  }
  return status;
}
