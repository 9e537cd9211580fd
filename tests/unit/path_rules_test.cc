// The plan's path rules without a file system: the key a path is compared by, the outputs a
// model is given, and the check that refuses an output on an input or on another model's
// output. The Windows rules are applied here on every system.
#include "batch/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "batch/output_names.h"
#include "batch/plan_check.h"

namespace quelmor {
namespace {

// Empty and "." segments vanish and ".." removes the segment before it: in "/w/sub/x/../../a.mdl"
// the two steps up take x and then sub, leaving "/w/a.mdl/". The closing slash means one key can
// begin another only at a whole segment.
TEST(PathKey, GivesTwoSpellingsOfOnePathOneKey) {
  struct Case {
    const char* path;
    PathRules rules;
    const char* key;
  };
  // In the Windows rows both slashes become "/", letters become capitals even beyond ASCII, and
  // the two leading backslashes of a share become one slash.
  const Case cases[] = {
      {"/w/a.mdl", kPosixPathRules, "/w/a.mdl/"},
      {"/w/./a.mdl", kPosixPathRules, "/w/a.mdl/"},
      {"/w//sub///a.mdl", kPosixPathRules, "/w/sub/a.mdl/"},
      {"/w/sub/../a.mdl", kPosixPathRules, "/w/a.mdl/"},
      {"/w/sub/x/../../a.mdl", kPosixPathRules, "/w/a.mdl/"},
      {"/../../w/a.mdl", kPosixPathRules, "/w/a.mdl/"},  // never above the root
      {"/w/..a.mdl", kPosixPathRules, "/w/..a.mdl/"},    // a name, not a step up
      {"/w/A.mdl", kPosixPathRules, "/w/A.mdl/"},        // case counts
      {"/w/a\\b.mdl", kPosixPathRules, "/w/a\\b.mdl/"},  // "\" is a letter of a name
      {"/w/-x.mdl", kPosixPathRules, "/w/-x.mdl/"},      // named like an option
      {"/w/./--jobs.mdl", kPosixPathRules, "/w/--jobs.mdl/"},
      {"C:\\W\\a.mdl", kWindowsPathRules, "C:/W/A.MDL/"},
      {"c:/w/A.MDL", kWindowsPathRules, "C:/W/A.MDL/"},
      {"C:\\W\\Sub\\..\\a.mdl", kWindowsPathRules, "C:/W/A.MDL/"},
      {"C:\\..\\W\\a.mdl", kWindowsPathRules, "C:/W/A.MDL/"},  // the drive is the root
      {"C:\\W\\würfel.mdl", kWindowsPathRules, "C:/W/WÜRFEL.MDL/"},
      {"\\\\server\\share\\a.mdl", kWindowsPathRules, "/SERVER/SHARE/A.MDL/"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathKey(c.path, c.rules), c.key) << c.path;
}

// A model of a case: its path and its folder below the FOLDER argument it was found in.
struct Model {
  // Refusals quote this spelling, not the key, so a ".." in it shows up again in the expected
  // message.
  std::string path;
  std::string relativeDir = {};
};

// The options that name the outputs.
struct Choices {
  // Cases set these fields by designated initializers, which must follow the order of declaration.
  // Left empty, the folder puts outputs beside their model.
  const char* outputDir = "";
  bool recursive = false;
  bool trace = false;
  bool listing = false;
  // The DXF is on by default; a case that doesn't want it has to switch it off.
  OutputFormats formats = {};
  // Without this a.mdl and a.b.mdl both give a.dxf. With it an ending such as ".glb" has to stay
  // in the name, or the model m.glb would get its own path as its GLB.
  bool fullNames = false;
};

// A field added to Choices has no effect on a case until it is copied here.
BatchOptions OptionsOf(const Choices& choices) {
  BatchOptions options;
  options.outputDir = choices.outputDir;
  options.recursive = choices.recursive;
  options.trace = choices.trace;
  options.listing = choices.listing;
  options.formats = choices.formats;
  options.fullNames = choices.fullNames;
  return options;
}

// The refusals stand in the order of the models, one entry each, "" included, because the whole
// vector is compared.
struct PlanCase {
  const char* what;
  PathRules rules;
  Choices options;
  std::vector<Model> models;
  // The refusal of each model, "" for none.
  std::vector<std::string> refusals = {};
  // Files that exist, by identity: two paths with one number are one file (a hard link).
  std::vector<std::pair<std::string, int>> files = {};
};

// Stands in for the file system: the key comes from the path's text, the identity from the case's
// list of files.
PathFacts Facts(const std::string& path, const PlanCase& c) {
  PathFacts facts;
  facts.key = PathKey(path, c.rules);
  for (const auto& [file, id] : c.files) {
    // Matched by exact spelling, not by key, so a case must list an output just as NameOutputs
    // spells it.
    if (file != path) continue;
    // A path that isn't listed keeps the default facts and can be matched by its key alone.
    facts.identified = true;
    facts.fileId = static_cast<std::uint64_t>(id);
  }
  return facts;
}

// Names the outputs with the same NameOutputs that the batch code declares, then adds the facts.
// The order of the models is kept, as both the refusals and the index from ModelNamedBy depend on
// it.
std::vector<CheckedModel> Checked(const PlanCase& c) {
  std::vector<CheckedModel> checked;
  for (const Model& model : c.models) {
    PlannedModel planned;
    // Set before NameOutputs, which gets the model's path only through this struct.
    planned.model = model.path;
    NameOutputs(planned, model.relativeDir, OptionsOf(c.options), c.rules);
    CheckedModel one;
    one.model = model.path;
    one.found = true;
    one.modelFacts = Facts(model.path, c);
    for (const std::string* output : OutputsOf(planned)) {
      // Copied, because planned lasts for one turn of the loop. Output and facts are added
      // together, so one index serves both lists.
      one.outputs.push_back(*output);
      one.outputFacts.push_back(Facts(*output, c));
    }
    checked.push_back(std::move(one));
  }
  return checked;
}

// A shared output refuses both models, each message naming the other, while an output on a model
// refuses only the one that would write it. In the first hard link case the keys of /w/l.dxf and
// /w/a.mdl differ, and only their common identity 1 leads to the refusal.
TEST(PlanRefusals, RefuseAnOutputOnAnInputAndBothModelsOfASharedOutput) {
  // Expected only where whole names would part the two models. It is missing for x.mdl from two
  // folders, since both would still be /out/x.dxf, and where whole names are already on.
  const std::string hint = " (--names full names each by its whole file name)";
  const Choices plain;
  const PlanCase cases[] = {
      {"names that differ after the first dot",
       kPosixPathRules,
       plain,
       {{"/w/a.mdl"}, {"/w/a.b.mdl"}},
       {"refused: /w/a.dxf is also an output of /w/a.b.mdl" + hint,
        "refused: /w/a.dxf is also an output of /w/a.mdl" + hint}},
      {"... named by their whole names",
       kPosixPathRules,
       {.fullNames = true},
       {{"/w/a.mdl"}, {"/w/a.b.mdl"}},
       {"", ""}},
      {"a folder's .. resolved",
       kPosixPathRules,
       plain,
       {{"/w/x/a.mdl"}, {"/w/y/../x/a.b.mdl"}},
       {"refused: /w/x/a.dxf is also an output of /w/y/../x/a.b.mdl" + hint,
        "refused: /w/y/../x/a.dxf is also an output of /w/x/a.mdl" + hint}},
      {"a name that begins with two dots is no step up",
       kPosixPathRules,
       plain,
       {{"/w/x/..a.mdl"}, {"/w/a.mdl"}},
       {"", ""}},
      {"two folders into one output folder",
       kPosixPathRules,
       {.outputDir = "/out"},
       {{"/w/a/x.mdl"}, {"/w/b/x.mdl"}},
       {"refused: /out/x.dxf is also an output of /w/b/x.mdl",
        "refused: /out/x.dxf is also an output of /w/a/x.mdl"}},
      {"... mirrored below it",
       kPosixPathRules,
       {.outputDir = "/out", .recursive = true},
       {{"/w/a/x.mdl", "a/"}, {"/w/b/x.mdl", "b/"}},
       {"", ""}},
      {"the drawing on its own model",
       kPosixPathRules,
       plain,
       {{"/w/p.dxf"}},
       {"refused: /w/p.dxf would overwrite the model /w/p.dxf"}},
      {"the GLB on another model",
       kPosixPathRules,
       {.formats = {.glb = true}, .fullNames = true},
       {{"/w/m.mdl"}, {"/w/m.glb"}},
       {"refused: /w/m.glb would overwrite the model /w/m.glb", ""}},
      {"the OBJ's material library on another model",
       kPosixPathRules,
       {.formats = {.dxf = false, .obj = true}, .fullNames = true},
       {{"/w/m.mtl"}, {"/w/m.mdl"}},
       {"", "refused: /w/m.mtl would overwrite the model /w/m.mtl"}},
      {"the STL on another model",
       kPosixPathRules,
       {.formats = {.stl = true}, .fullNames = true},
       {{"/w/m.mdl"}, {"/w/m.stl"}},
       {"refused: /w/m.stl would overwrite the model /w/m.stl", ""}},
      {"the trace log on another model",
       kPosixPathRules,
       {.trace = true, .fullNames = true},
       {{"/w/m.mdl"}, {"/w/m.Dbg.txt"}},
       {"refused: /w/m.Dbg.txt would overwrite the model /w/m.Dbg.txt", ""}},
      {"the listing on another model",
       kPosixPathRules,
       {.listing = true, .fullNames = true},
       {{"/w/m.mdl"}, {"/w/m.listing.txt"}},
       {"refused: /w/m.listing.txt would overwrite the model /w/m.listing.txt", ""}},
      {"an output that is a hard link of a model",
       kPosixPathRules,
       plain,
       {{"/w/a.mdl"}, {"/w/l.mdl"}},
       {"", "refused: /w/l.dxf would overwrite the model /w/a.mdl"},
       {{"/w/a.mdl", 1}, {"/w/l.dxf", 1}}},
      {"two outputs that are one file",
       kPosixPathRules,
       {.fullNames = true},
       {{"/w/a.mdl"}, {"/w/b.mdl"}},
       {"refused: /w/a.dxf is also an output of /w/b.mdl",
        "refused: /w/b.dxf is also an output of /w/a.mdl"},
       {{"/w/a.dxf", 7}, {"/w/b.dxf", 7}}},
      {"case tells names apart on POSIX",
       kPosixPathRules,
       plain,
       {{"/w/Cube.mdl"}, {"/w/CUBE.b.mdl"}},
       {"", ""}},
      {"... and not on Windows",
       kWindowsPathRules,
       plain,
       {{"C:\\W\\Cube.mdl"}, {"c:/w/CUBE.b.mdl"}},
       {"refused: C:\\W\\Cube.dxf is also an output of c:/w/CUBE.b.mdl" + hint,
        "refused: c:/w/CUBE.dxf is also an output of C:\\W\\Cube.mdl" + hint}},
      {"... beyond ASCII",
       kWindowsPathRules,
       {.fullNames = true},
       {{"C:\\W\\würfel.mdl"}, {"C:\\W\\WÜRFEL.mdl"}},
       {"refused: C:\\W\\würfel.dxf is also an output of C:\\W\\WÜRFEL.mdl",
        "refused: C:\\W\\WÜRFEL.dxf is also an output of C:\\W\\würfel.mdl"}},
      {"a Windows model whose drawing is itself in other capitals",
       kWindowsPathRules,
       plain,
       {{"C:\\W\\P.DXF"}},
       {"refused: C:\\W\\P.dxf would overwrite the model C:\\W\\P.DXF"}},
      {"models named like options",
       kPosixPathRules,
       {.trace = true},
       {{"/w/-x.mdl"}, {"/w/--jobs.mdl"}, {"/w/--jobs.b.mdl"}},
       {"", "refused: /w/--jobs.dxf is also an output of /w/--jobs.b.mdl" + hint,
        "refused: /w/--jobs.dxf is also an output of /w/--jobs.mdl" + hint}},
  };
  for (const PlanCase& c : cases) {
    // The rules matter as much as the names: under the Windows ones C:\W\Cube.dxf and
    // c:/w/CUBE.dxf share the key "C:/W/CUBE.DXF/", while on POSIX Cube.dxf and CUBE.dxf stay
    // apart.
    EXPECT_EQ(PlanRefusals(Checked(c), c.options.fullNames, c.rules), c.refusals) << c.what;
  }
}

TEST(ModelNamedBy, FindsTheModelWhoseFileOrOutputAPathIs) {
  // The trace is on so that each model has a .Dbg.txt output to be found by.
  const PlanCase c{"", kPosixPathRules, {.trace = true}, {{"/w/-x.mdl"}, {"/w/--jobs.mdl"}}};
  const std::vector<CheckedModel> models = Checked(c);
  // The number is an index into the models, and 2, their count, stands for no match. "/w/--jobs"
  // is only the beginning of a model's name and so matches nothing.
  const std::pair<const char*, std::size_t> cases[] = {
      {"/w/./-x.mdl", 0},  // the report named like the model's option-like name
      {"/w/sub/../--jobs.mdl", 1},
      {"/w/--jobs.Dbg.txt", 1},
      {"/w/-x.dxf", 0},
      {"/w/x.mdl", 2},
      {"/w/--jobs", 2},
  };
  for (const auto& [path, model] : cases) {
    // The case lists no files, so the keys decide: "/w/sub/../--jobs.mdl" becomes
    // "/w/--jobs.mdl/", the key of model 1.
    EXPECT_EQ(ModelNamedBy(models, Facts(path, c)), model) << path;
  }
}

}  // namespace
}  // namespace quelmor
