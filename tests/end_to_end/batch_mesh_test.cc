// The batch mode's meshes (--format) through the real binary: each asked format in its own file
// beside the drawing or under -o, byte for byte the mesh writers' own (on Linux and, under wine,
// on both Windows builds), the plan check across every kind of output, the model lines, the
// report's counts and the wrong lists of formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "file_tree.h"
#include "large_model.h"
#include "meshes_in_memory.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// Faces on two layers, a face whose first corner comes back as its fourth, pen lines and a
// polyline.
ModelBuilder FacesAndLines() {
  ModelBuilder model;
  model.VertexList29({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {50, 50, 80}});
  model.FaceList2A({1, 2, 3, 4});
  model.FaceList7A({5, 1, 2, 3, 4});
  model.MoveTo(1).LineTo(5).LineTo(3);
  model.VertexList1A({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 9, 5}});
  model.Face3E({1, 2, 3, 4, 0});
  return model;
}

ModelBuilder LinesOnly() {
  ModelBuilder model;
  model.VertexList29({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  model.MoveTo(1).LineTo(2).LineTo(3);
  return model;
}

TEST(BatchMeshes, EachFormatAskedForIsWrittenWithTheWritersBytes) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> kinds;  // what each model gets, beside or under out/
    const char* folder;
  };
  const std::vector<Case> cases = {
      {"all four under -o",
       {"--format", "dxf,glb,obj,stl", "-o", "out", "a.mdl", "big.mdl"},
       {"dxf", "glb", "obj", "mtl", "stl"},
       "out/"},
      {"meshes alone, beside the models, in another order",
       {"--format=stl,obj,glb", "a.mdl", "big.mdl"},
       {"glb", "obj", "mtl", "stl"},
       ""},
      {"one mesh and the drawing",
       {"-j1", "--format", "glb,dxf", "a.mdl", "big.mdl"},
       {"dxf", "glb"},
       ""},
      {"the STL alone", {"--format", "stl", "-o", "out", "a.mdl", "big.mdl"}, {"stl"}, "out/"},
  };
  const std::map<std::string, ModelBuilder> models = {{"a", FacesAndLines()},
                                                      {"big", LargeModel()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, model] : models) dir.Write(name + ".mdl", model.str());
    std::map<std::string, std::string> expected = FileTree(dir.path());
    const RunResult run = RunConverter(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 0) << run.console << run.errors;
    EXPECT_EQ(run.errors, "");
    if (*c.folder != '\0') expected[std::string(c.folder)] = "";
    for (const auto& [name, model] : models) {
      const MeshFiles meshes = MeshesInMemory(model.bytes(), name + ".mtl");
      const std::map<std::string, std::string> bytes = {{"dxf", ConvertInMemory(model.bytes()).dxf},
                                                        {"glb", meshes.glb},
                                                        {"obj", meshes.obj},
                                                        {"mtl", meshes.mtl},
                                                        {"stl", meshes.stl}};
      for (const std::string& kind : c.kinds) {
        expected[c.folder + name + "." + kind] = bytes.at(kind);
      }
    }
    EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), expected), "");
  }
}

// The model line names every file but the MTL, and the meshes' counts; an STL without
// triangles says so. The report holds the counts, kept and dropped, and the segments that the
// STL could not hold.
TEST(BatchMeshes, TheLinesAndTheReportCountWhatTheMeshesKeptAndDropped) {
  ScratchDir dir;
  dir.Write("a.mdl", FacesAndLines().str());
  dir.Write("lines.mdl", LinesOnly().str());
  const RunResult run =
      RunConverter(dir.path(), {"--format", "obj,stl", "--report", "r.json", "a.mdl", "lines.mdl"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const MeshCounts a = MeshesInMemory(FacesAndLines().bytes()).counts;
  const MeshCounts lines = MeshesInMemory(LinesOnly().bytes()).counts;
  EXPECT_GT(a.trianglesDropped, 0U);
  EXPECT_EQ(lines.trianglesKept, 0U);
  const std::string end = ConverterLineEnd();
  EXPECT_NE(run.console.find("a.mdl -> a.obj, a.stl: "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("; " + std::to_string(a.trianglesKept) + " triangles and " +
                             std::to_string(a.segmentsKept) + " segments kept, " +
                             std::to_string(a.trianglesDropped) + " and " +
                             std::to_string(a.segmentsDropped) + " dropped" + end),
            std::string::npos)
      << run.console;
  EXPECT_NE(run.console.find("; lines.stl holds no triangle: the drawing has no face" + end),
            std::string::npos)
      << run.console;

  const auto report = nlohmann::json::parse(*dir.Read("r.json"));
  const auto& meshes = report["models"][0]["meshes"];
  EXPECT_EQ(meshes["triangles"]["kept"], a.trianglesKept);
  EXPECT_EQ(meshes["triangles"]["dropped"], a.trianglesDropped);
  EXPECT_EQ(meshes["segments"]["kept"], a.segmentsKept);
  EXPECT_EQ(meshes["segments"]["dropped"], a.segmentsDropped);
  EXPECT_EQ(meshes["segmentsNotInStl"], a.segmentsKept);
  EXPECT_EQ(report["totals"]["meshes"]["segments"]["kept"], a.segmentsKept + lines.segmentsKept);
  std::vector<std::string> kinds;
  for (const auto& output : report["models"][0]["outputs"]) kinds.push_back(output["kind"]);
  EXPECT_EQ(kinds, std::vector<std::string>({"obj", "mtl", "stl"}));

  // Without --format, the report has no meshes.
  const RunResult plain = RunConverter(dir.path(), {"--report", "p.json", "a.mdl"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_FALSE(nlohmann::json::parse(*dir.Read("p.json"))["models"][0].contains("meshes"));
}

// A mesh whose writing fails (the file size limit, as a full disk would) fails its model, which
// leaves no file, whichever thread wrote it: the job's for a small model, those beside the
// conversion for a large one.
TEST(BatchMeshes, AFailedWriteOfAMeshFailsItsModel) {
  if (!ConverterIsTheBuildsOwn())
    GTEST_SKIP() << "the file size limit binds the native binary only";
  const std::map<std::string, ModelBuilder> models = {{"a", FacesAndLines()},
                                                      {"big", LargeModel()}};
  for (const auto& [name, model] : models) {
    const MeshFiles meshes = MeshesInMemory(model.bytes(), name + ".mtl");
    for (const auto& [kind, bytes] : std::map<std::string, std::string>{
             {"glb", meshes.glb}, {"obj", meshes.obj}, {"stl", meshes.stl}}) {
      SCOPED_TRACE(name + "." + kind);
      ScratchDir dir;
      dir.Write(name + ".mdl", model.str());
      const std::map<std::string, std::string> before = FileTree(dir.path());
      const RunResult run = RunConverter(dir.path(), {"-q", "--format", kind, name + ".mdl"},
                                         {.fileSizeLimit = static_cast<long>(bytes.size() / 2)});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.console, name + ".mdl -> " + name + "." + kind +
                                 ": cannot write outputfile: file too large: " + name + "." + kind +
                                 ConverterLineEnd());
      EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
    }
  }
}

// Every kind of output takes part in the plan check: a mesh on an input, and two models whose
// meshes would meet, are refused, and their files left as they were.
TEST(BatchMeshes, ThePlanCheckCoversEveryKind) {
  ScratchDir dir;
  dir.Write("m.mdl", FacesAndLines().str());
  dir.Write("m.mtl", LinesOnly().str());  // named as a model: the OBJ's library would be it
  dir.Write("part.a.mdl", FacesAndLines().str());
  dir.Write("part.b.mdl", LinesOnly().str());
  dir.Write("part.stl", "an older STL");
  const RunResult run = RunConverter(
      dir.path(), {"--format", "obj,stl", "m.mdl", "m.mtl", "part.a.mdl", "part.b.mdl"});
  EXPECT_EQ(run.status, 1);
  const std::string end = ConverterLineEnd();
  EXPECT_NE(run.console.find(
                "m.mdl -> m.obj, m.stl: refused: m.mtl would overwrite the model m.mtl" + end),
            std::string::npos)
      << run.console;
  EXPECT_NE(
      run.console.find("part.a.mdl -> part.obj, part.stl: refused: part.obj is also an output "
                       "of part.b.mdl (--names full names each by its whole file name)" +
                       end),
      std::string::npos)
      << run.console;
  EXPECT_EQ(dir.Read("part.stl"), "an older STL");
  EXPECT_EQ(dir.Read("m.mtl"), LinesOnly().str());
  EXPECT_FALSE(dir.Exists("m.obj"));
  EXPECT_FALSE(dir.Exists("part.obj"));
}

TEST(BatchMeshes, AWrongListOfFormatsIsAWrongCommandLine) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--format", "dxf,png", "a.mdl"}, "no format named png"},
      {{"--format", "glb,obj,glb", "a.mdl"}, "glb is named twice"},
      {{"--format", "", "a.mdl"},
       "--format needs a list of formats (dxf, glb, obj, stl), got an empty value"},
      {{"--format", "dxf,", "a.mdl"}, "an empty name"},
      {{"--format", "DXF", "a.mdl"}, "no format named DXF"},
      {{"a.mdl", "--format"}, "--format"},
  };
  for (const auto& [arguments, named] : cases) {
    SCOPED_TRACE(named);
    ScratchDir dir;
    dir.Write("a.mdl", FacesAndLines().str());
    const RunResult run = RunConverter(dir.path(), arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.console, "");
    EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(FileTree(dir.path()).size(), 1U);
  }
}

}  // namespace
}  // namespace quelmor::test
