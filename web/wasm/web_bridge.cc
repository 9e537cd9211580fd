// The conversion for the page's worker: the model file is read and the outputs are taken through
// JavaScript (web_bridge_library.js), so that none is ever held whole in memory: the drawing, the
// trace log, the console listing, and in a pass of their own the meshes (web_meshes.h). The first
// lines of the trace log and of the console listing are kept for the page to show, and the
// entities' counts and the view's geometry are gathered as the drawing receives them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/convert_model.h"
#include "model/output_name.h"
#include "output_tally.h"
#include "view_geometry.h"
#include "web_meshes.h"

extern "C" {
// Fills up to `size` bytes at `data` from the model file; 0 at its end.
std::size_t quelmor_js_read(std::uint8_t* data, std::size_t size);
// Moves the model file's read position on by `count` bytes.
int quelmor_js_skip(double count);
// Hands bytes of an output, by its number in kOutputKinds, to the page.
void quelmor_js_write(int output, const char* data, std::size_t size);
}

namespace {

// The outputs by the number the page knows them by (quelmor_js_write's), and each one's key in
// the page's results (read through quelmor_output_kind): the drawing, the trace log, the console
// listing, and the meshes.
enum Output : int { kDrawing, kTrace, kConsole, kStl, kGlb, kObj, kMtl, kOutputs };
constexpr const char* kOutputKinds[kOutputs] = {"dxf", "trace", "console", "stl",
                                                "glb", "obj",   "mtl"};
// Each piece of output becomes a Blob in the page, which costs a round trip to the browser:
// few, large pieces.
constexpr std::size_t kOutputBuffer = 4 * 1024 * 1024;

// The entities' names in the drawing, by EntityKind: the order of the counts in the table of
// layers.
constexpr const char* kEntityKindNames[quelmor::web::kEntityKinds] = {"LINE", "3DFACE", "POLYLINE"};
static_assert(static_cast<std::size_t>(quelmor::EntityKind::kPolyline) + 1 ==
              quelmor::web::kEntityKinds);

bool TallyAndHand(void* context, const char* data, std::size_t size) {
  auto& tally = *static_cast<quelmor::web::OutputTally*>(context);
  if (size == 0) return true;
  if (tally.output == kTrace || tally.output == kConsole) quelmor::web::Tally(tally, data, size);
  quelmor_js_write(tally.output, data, size);
  return true;
}

struct WebConversion {
  quelmor::web::OutputTally outputs[kOutputs] = {{.output = 0}, {.output = 1}, {.output = 2},
                                                 {.output = 3}, {.output = 4}, {.output = 5},
                                                 {.output = 6}};
  quelmor::web::ViewGeometry view;
  quelmor::web::WebMeshes meshes;
  std::vector<double> layerTable;
  quelmor::ConversionOutcome outcome;
};

// The faces (faces != 0) or the segments the view keeps.
const quelmor::web::ViewItems& ItemsOf(const WebConversion* conversion, int faces) {
  return faces != 0 ? conversion->view.faces : conversion->view.segments;
}

}  // namespace

extern "C" {

// Converts the model file that the page's reader stands on, in one of two passes. The drawing's
// (meshes == 0): the drawing, the trace log and the console listing, the view's geometry (at most
// `view_budget` segments and faces) and the meshes' counts. The meshes' (meshes != 0), when the
// page first needs them: the STL, and after the drawing's end the GLB, the OBJ (which names
// `library`, its MTL) and the MTL, with nothing else handed on: it reads the model again but
// formats no text, and adds the meshes' own work, which most conversions need not wait for. The
// result is released with quelmor_release.
WebConversion* quelmor_convert(double view_budget, const char* library, int meshes_pass) {
  auto conversion = std::make_unique<WebConversion>();
  conversion->view.budget =
      view_budget >= 1 ? static_cast<std::uint64_t>(std::min(view_budget, 9e15)) : 1;
  const quelmor::ByteSource model{
      .context = nullptr,
      .skip = [](void*,
                 std::uint64_t count) { return quelmor_js_skip(static_cast<double>(count)) != 0; },
      .read = [](void*, std::uint8_t* data,
                 std::size_t size) { return quelmor_js_read(data, size); },
  };
  const auto sink = [&conversion](int output) {
    return quelmor::ByteSink{.context = &conversion->outputs[output], .write = TallyAndHand};
  };
  // A sink that takes no text: the meshes' pass formats none of the drawing, the trace log or
  // the console listing (the writers tell the observer of each entity alone), as the batch mode
  // does when it is asked for meshes without a drawing.
  const quelmor::ByteSink no_text{};
  quelmor::ConversionSinks sinks;
  sinks.buffers.output = kOutputBuffer;
  quelmor::web::WebMeshes& meshes = conversion->meshes;
  if (meshes_pass == 0) {
    sinks.dxf = sink(kDrawing);
    sinks.trace = sink(kTrace);
    sinks.console = sink(kConsole);
    quelmor::web::CountWebMeshes(meshes, quelmor::web::ObserveInto(conversion->view));
  } else {
    sinks.dxf = sinks.trace = sinks.console = no_text;
    quelmor::web::StartWebMeshes(meshes, sink(kStl), kOutputBuffer, {});
  }
  sinks.observer = quelmor::web::ObserveWebMeshes(meshes);
  conversion->outcome = quelmor::ConvertModel(model, sinks);
  if (meshes_pass != 0) {
    quelmor::web::FinishWebMeshes(meshes, sink(kGlb), sink(kObj), sink(kMtl), library,
                                  kOutputBuffer);
  }
  return conversion.release();
}

const char* quelmor_preview_data(const WebConversion* conversion, int output) {
  return conversion->outputs[output].preview.data();
}

std::size_t quelmor_preview_size(const WebConversion* conversion, int output) {
  return conversion->outputs[output].preview.size();
}

// Lines in the whole output, an open last line included.
double quelmor_line_count(const WebConversion* conversion, int output) {
  const quelmor::web::OutputTally& tally = conversion->outputs[output];
  return static_cast<double>(tally.lineEnds + (tally.openLine ? 1 : 0));
}

// What the page shows of an output: its first this many lines (the whole of a shorter one).
std::size_t quelmor_preview_lines() {
  return quelmor::web::kPreviewLines;
}

// Segments and faces the view keeps at most unless the page names another budget.
double quelmor_view_budget() {
  return static_cast<double>(quelmor::web::kViewBudget);
}

// The outputs, numbered as quelmor_js_write hands them and as the other calls take them, and
// each one's name.
int quelmor_outputs() {
  return kOutputs;
}

const char* quelmor_output_kind(int output) {
  return output >= 0 && output < kOutputs ? kOutputKinds[output] : "";
}

// Where the scan starts, and the shortest file that can hold a record: the page says by them
// why a file held none.
double quelmor_scan_start() {
  return static_cast<double>(quelmor::kScanStart);
}

double quelmor_shortest_model() {
  return static_cast<double>(quelmor::kShortestModelWithRecord);
}

// The kinds of entity counted, and each one's name in the drawing, in the table's order.
std::size_t quelmor_entity_kinds() {
  return quelmor::web::kEntityKinds;
}

const char* quelmor_entity_kind_name(std::size_t kind) {
  return kind < quelmor::web::kEntityKinds ? kEntityKindNames[kind] : "";
}

// The view: its layers in the order of their first entity, each one's name and its exact count
// of each kind (in the order of quelmor_entity_kind_name), 1 + quelmor_entity_kinds() numbers a
// layer, in a table made by the call; and the faces (1: four corners each) or segments (0: two
// ends) kept, in blocks, with their runs of one layer (layer, items).
const double* quelmor_view_layer_table(WebConversion* conversion) {
  conversion->layerTable.clear();
  conversion->layerTable.reserve(conversion->view.layers.size() * (1 + quelmor::web::kEntityKinds));
  for (const quelmor::web::ViewLayer& layer : conversion->view.layers) {
    conversion->layerTable.push_back(static_cast<double>(layer.name));
    for (const std::uint64_t count : layer.counts) {
      conversion->layerTable.push_back(static_cast<double>(count));
    }
  }
  return conversion->layerTable.data();
}

std::size_t quelmor_view_layers(const WebConversion* conversion) {
  return conversion->view.layers.size();
}

// Faces or segments in a block, the last block's excepted.
std::size_t quelmor_view_block_items() {
  return quelmor::web::kBlockItems;
}

double quelmor_view_items(const WebConversion* conversion, int faces) {
  return static_cast<double>(ItemsOf(conversion, faces).size);
}

const float* quelmor_view_block(const WebConversion* conversion, int faces, std::size_t block) {
  return ItemsOf(conversion, faces).blocks[block].get();
}

const std::uint32_t* quelmor_view_runs(const WebConversion* conversion, int faces) {
  return ItemsOf(conversion, faces).runs.data();
}

std::size_t quelmor_view_run_count(const WebConversion* conversion, int faces) {
  return ItemsOf(conversion, faces).runs.size() / 2;
}

// Segments and faces of the whole drawing, and of what the view keeps.
double quelmor_view_primitives(const WebConversion* conversion, int kept) {
  const quelmor::web::ViewGeometry& view = conversion->view;
  return static_cast<double>(kept != 0 ? view.faces.size + view.segments.size
                                       : view.faces.seen + view.segments.seen);
}

double quelmor_unrecognised_positions(const WebConversion* conversion) {
  return static_cast<double>(conversion->outcome.unrecognisedPositions);
}

// Records found in the model, those stepped over included: 0 when it holds no model at all.
double quelmor_records(const WebConversion* conversion) {
  return static_cast<double>(conversion->outcome.records);
}

// The meshes: triangles and segments kept (kept != 0) or dropped by the rule (counted by either
// pass), and whether the GLB could hold them (it holds 4 GiB at most; else it was left empty:
// known after the meshes' pass).
double quelmor_mesh_triangles(const WebConversion* conversion, int kept) {
  const quelmor::MeshCounts& counts = conversion->meshes.model.counts;
  return static_cast<double>(kept != 0 ? counts.trianglesKept : counts.trianglesDropped);
}

double quelmor_mesh_segments(const WebConversion* conversion, int kept) {
  const quelmor::MeshCounts& counts = conversion->meshes.model.counts;
  return static_cast<double>(kept != 0 ? counts.segmentsKept : counts.segmentsDropped);
}

int quelmor_glb_fits(const WebConversion* conversion) {
  return conversion->meshes.glbFits ? 1 : 0;
}

// Whether the layers stayed within what the page lets them hold (else the GLB, OBJ and MTL are
// empty, the STL made still): known after the meshes' pass.
int quelmor_meshes_held(const WebConversion* conversion) {
  return conversion->meshes.layersHeld ? 1 : 0;
}

// The bytes that go before an output's own, known only at its end (the STL's header): their
// place and size (0 for the other outputs).
const char* quelmor_output_head(const WebConversion* conversion, int output) {
  return conversion->meshes.stlHeader.data() + (output == kStl ? 0 : quelmor::kStlHeaderSize);
}

std::size_t quelmor_output_head_size(int output) {
  return output == kStl ? quelmor::kStlHeaderSize : 0;
}

void quelmor_release(WebConversion* conversion) {
  delete conversion;
}

// The name of an output for a model file's name, as the command line gives it: the drawing's as
// a single run derives it, the trace log's as a single run writes it, the console listing's and
// the meshes' as the batch mode names them beside the drawing (its name with their extension
// for .dxf). The caller frees it with free.
char* quelmor_output_name(const char* model_name, int output) {
  const std::string drawing = quelmor::DeriveOutputName(model_name, "/");
  const std::string stem = drawing.substr(0, drawing.size() - 4);
  const std::string name = output == kDrawing   ? drawing
                           : output == kTrace   ? std::string("Dbg.txt")
                           : output == kConsole ? stem + ".listing.txt"
                                                : stem + "." + quelmor_output_kind(output);
  char* text = static_cast<char*>(std::malloc(name.size() + 1));
  if (text != nullptr) std::memcpy(text, name.c_str(), name.size() + 1);
  return text;
}
}
