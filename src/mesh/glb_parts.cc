/*
 * Lays out a GLB from a mesh model and writes it piece by piece. PlanGlb gives each layer with a
 * mesh its place in the two views, settles whether the header can carry the file's lengths, and
 * cuts the file into parts listed in file order. WriteGlbPart then makes one part from the plan,
 * and only the tail also needs the count of bytes before it. The plan holds pointers into the
 * model's layers and a view of the generator's text, so both must stay in place until the last
 * part is written.
 */
#include "mesh/glb_parts.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/plain_text.h"
#include "mesh/mesh_text.h"
#include "mesh/obj_writer.h"

namespace quelmor {

namespace {

inline constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
inline constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
inline constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// The header, the JSON chunk's header and the binary chunk's: words of four bytes.
inline constexpr std::uint64_t kHeadBytes = 12 + 8;

void WriteWord(OutputWriter& out, std::uint32_t word) {
  WriteBytes(out, &word, 4);  // little-endian, as GLB stores it (checked in number_format.h)
}

// Every layer's positions first, then every layer's indices, each list padded to four bytes:
// two views in all, one of each kind, which the accessors take their parts of.
std::vector<GlbLayer> Place(const MeshModel& model, GlbViews* views) {
  std::vector<GlbLayer> placed;
  placed.reserve(model.layers.size());  // grown by doubling, it touched twice the memory
  std::uint64_t positions = 0;
  std::uint64_t indices = 0;
  std::uint64_t accessor = 0;
  for (std::uint32_t index = 0; index < model.layers.size(); ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    // `colour` counts the skipped layers too, while a layer's place in `placed` numbers its node,
    // mesh and material. If only layers 0 and 2 have a mesh, the second one placed is node 1 with
    // the colour of layer 2.
    GlbLayer p{.layer = &layer, .colour = index, .accessor = accessor, .positionsAt = positions};
    positions += 12 * std::uint64_t{layer.positions.size()};
    p.trianglesAt = indices;
    // Nine 16-bit indices take 18 bytes, padded to 20, so the segments' list starts 20 bytes
    // further on. WriteIndices must write the same padding, or every later offset is wrong.
    indices += GlbPadded(GlbIndexSize(layer) * layer.triangles.size());
    p.segmentsAt = indices;
    indices += GlbPadded(GlbIndexSize(layer) * layer.segments.size());
    // One accessor for the positions and one for each list that isn't empty: the same tests, in
    // the same order, as AddAccessors and AddMeshes make when they number them.
    accessor += 1U + (layer.triangles.empty() ? 0U : 1U) + (layer.segments.empty() ? 0U : 1U);
    placed.push_back(p);
  }
  *views = {.positions = positions, .indices = indices};
  return placed;
}

// The chunk's eight-byte header and its data; with nothing placed there is no binary chunk at all,
// not an empty one.
std::uint64_t BinPart(const GlbViews& views) {
  const std::uint64_t length = views.positions + views.indices;
  return length > 0 ? 8 + length : 0;
}

// The JSON's size is passed in because it may be an upper bound, the measured size, or the sum the
// tail arrives at.
std::uint64_t TotalWith(const GlbPlan& plan, std::uint64_t json_size) {
  return kHeadBytes + GlbPadded(json_size) + BinPart(plan.views);
}

std::size_t PositionsOf(const MeshLayer& layer) {
  return layer.positions.size();
}

std::size_t IndicesOf(const MeshLayer& layer) {
  return layer.triangles.size() + layer.segments.size();
}

// Cuts the placed layers' items, of `size_of` bytes each, into runs of about `part_bytes`.
template <typename CountOf, typename SizeOf>
void CutItems(GlbPlan& plan, GlbPartKind kind, std::uint64_t part_bytes, CountOf count_of,
              SizeOf size_of) {
  GlbPart part{.kind = kind};
  // Stays below part_bytes whenever the inner loop starts a round, so with part_bytes at least 1
  // the subtraction for `room` can't wrap. Lists' padding is not counted.
  std::uint64_t held = 0;
  for (std::size_t n = 0; n < plan.placed.size(); ++n) {
    const MeshLayer& layer = *plan.placed[n].layer;
    const std::uint64_t count = count_of(layer);
    const std::uint64_t size = size_of(layer);
    // With part_bytes 100 and positions of 12 bytes, an empty part has room for 99 / 12 + 1 = 9
    // items; their 108 bytes close it. A long layer goes round again for its remaining items.
    for (std::uint64_t item = 0; item < count;) {
      // The items that fill the part, the last one maybe past its end (held < part_bytes).
      const std::uint64_t room = (part_bytes - held - 1) / size + 1;
      const std::uint64_t taken = std::min(count - item, room);
      item += taken;
      held += taken * size;
      if (held < part_bytes) continue;
      part.end = n + 1;
      part.to = item;
      plan.parts.push_back(part);
      // A part that ends with its layer hands over to the next layer's item 0; otherwise the next
      // part resumes in this layer at `item`.
      part = {.kind = kind, .begin = item == count ? n + 1 : n, .from = item == count ? 0 : item};
      held = 0;
    }
  }
  // Items left over make a last, shorter part. When the last item has just closed a part, nothing
  // is held and no empty part is added.
  if (held > 0) {
    part.end = plan.placed.size();
    part.to = count_of(*plan.placed.back().layer);
    plan.parts.push_back(part);
  }
}

void Cut(GlbPlan& plan, std::uint64_t part_bytes) {
  plan.parts.push_back({.kind = GlbPartKind::kHead});
  // A layer's entry in a section is a few hundred bytes at most.
  const std::uint64_t wanted = std::max<std::uint64_t>(1, part_bytes / 256);
  // At least 1, or the loop below would never advance, and at most the number of placed layers,
  // which also keeps the cast within size_t.
  const std::size_t layers_a_part = static_cast<std::size_t>(
      std::min<std::uint64_t>(wanted, std::max<std::size_t>(1, plan.placed.size())));
  // The order of kGlbJsonParts is the order in the file, and the run with begin 0 writes its
  // section's opening. Without placed layers only the head and the tail are listed.
  for (const GlbJsonPart section : kGlbJsonParts) {
    if (section == GlbJsonPart::kHead || section == GlbJsonPart::kTail) continue;
    for (std::size_t begin = 0; begin < plan.placed.size(); begin += layers_a_part) {
      plan.parts.push_back({.kind = GlbPartKind::kJson,
                            .section = section,
                            .begin = begin,
                            .end = std::min(plan.placed.size(), begin + layers_a_part)});
    }
  }
  plan.parts.push_back({.kind = GlbPartKind::kTail});
  CutItems(plan, GlbPartKind::kPositions, part_bytes, PositionsOf,
           [](const MeshLayer&) { return std::uint64_t{12}; });
  CutItems(plan, GlbPartKind::kIndices, part_bytes, IndicesOf,
           [](const MeshLayer& layer) { return std::uint64_t{GlbIndexSize(layer)}; });
}

// Values converted a block at a time into the writer's buffer.
inline constexpr std::size_t kBlock = kMinOutputCapacity / 12;

// Indices [from, to) of `indices`, and the list's padding when `to` is its end.
std::uint64_t WriteIndices(OutputWriter& out, const MeshLayer& layer,
                           const LayerList<std::uint32_t>& indices, std::size_t from,
                           std::size_t to) {
  // Also keeps padding from being written twice: where one part ended exactly at the list's end,
  // the next asks for an empty run of it and must add nothing. An empty list needs no padding.
  if (from >= to) return 0;
  if (GlbIndexSize(layer) == 4) {
    WriteBytes(out, indices.data() + from, 4 * (to - from));
    return 4 * (to - from);
  }
  for (std::size_t first = from; first < to; first += kBlock) {
    const std::size_t count = std::min(kBlock, to - first);
    char* at = ReserveText(out, 2 * count);
    // Narrowed into an array first, a loop the compiler turns into vector instructions, where
    // a copy of each index into the text was not.
    std::uint16_t narrow[kBlock];
    const std::uint32_t* source = indices.data() + first;
    // No index is cut short: two-byte indices are used only for layers of at most 65535 positions,
    // whose highest index is 65534.
    for (std::size_t i = 0; i < count; ++i) narrow[i] = static_cast<std::uint16_t>(source[i]);
    std::memcpy(at, narrow, 2 * count);
    CommitText(out, at + 2 * count);
  }
  std::uint64_t written = 2 * (to - from);
  if (to == indices.size()) {
    const char zeros[4] = {};
    const std::uint64_t padding = GlbPadded(2 * indices.size()) - 2 * indices.size();
    WriteBytes(out, zeros, static_cast<std::size_t>(padding));
    written += padding;
  }
  return written;
}

std::uint64_t WritePositions(OutputWriter& out, const LayerList<EntityPoint>& positions,
                             std::size_t from, std::size_t to) {
  for (std::size_t first = from; first < to; first += kBlock) {
    const std::size_t count = std::min(kBlock, to - first);
    char* at = ReserveText(out, 12 * count);
    // As the indices: turned into an array first, then copied into the text.
    float xyz[3 * kBlock];
    const EntityPoint* source = positions.data() + first;
    for (std::size_t i = 0; i < count; ++i) {
      // The same turn as in AddBounds, so that the accessor's min and max fit the values written
      // here.
      const EntityPoint p = YUp(source[i]);
      xyz[3 * i] = p.x;
      xyz[3 * i + 1] = p.y;
      xyz[3 * i + 2] = p.z;
    }
    std::memcpy(at, xyz, 12 * count);
    CommitText(out, at + 12 * count);
  }
  return 12 * std::uint64_t{to - from};
}

// A run of positions or indices.
std::uint64_t WriteItems(const GlbPlan& plan, const GlbPart& part, OutputWriter& out) {
  std::uint64_t written = 0;
  for (std::size_t n = part.begin; n < part.end; ++n) {
    const MeshLayer& layer = *plan.placed[n].layer;
    const bool positions = part.kind == GlbPartKind::kPositions;
    // A part within a single layer takes both its `from` and its `to` from the part, as that layer
    // is first and last at once.
    const std::size_t from = n == part.begin ? static_cast<std::size_t>(part.from) : 0;
    const std::size_t to = n + 1 == part.end ? static_cast<std::size_t>(part.to)
                                             : (positions ? PositionsOf(layer) : IndicesOf(layer));
    if (positions) {
      written += WritePositions(out, layer.positions, from, to);
      continue;
    }
    // The triangles' indices, then the segments'.
    const std::size_t triangles = layer.triangles.size();
    // `from` and `to` count through both lists as one. With 6 triangle indices and a run [5, 8),
    // this writes triangle index 5 and the next call segment indices 0 and 1.
    written += WriteIndices(out, layer, layer.triangles, from, std::min(to, triangles));
    written += WriteIndices(out, layer, layer.segments, std::max(from, triangles) - triangles,
                            std::max(to, triangles) - triangles);
  }
  return written;
}

}  // namespace

// Expects a fresh plan: Cut appends to `parts`, and `jsonSize` is set only when the JSON is
// measured.
bool PlanGlb(GlbPlan& plan, const MeshModel& model, std::string_view generator, bool lengths_later,
             std::uint64_t part_bytes) {
  plan.placed = Place(model, &plan.views);
  plan.generator = generator;
  constexpr std::uint64_t kMostTotal = std::numeric_limits<std::uint32_t>::max();
  // If even the longest possible JSON leaves the file within the limit, the true length must fit
  // as well, so measuring can be left out.
  plan.measured = !lengths_later || kPlainText ||
                  TotalWith(plan, MostGlbJson(plan.placed.size(), generator)) > kMostTotal;
  if (plan.measured) plan.jsonSize = WriteGlbJson(nullptr, plan.placed, plan.views, generator);
  // Unmeasured, jsonSize is 0 and the total is below the bound just tested, so this refuses only
  // measured plans. Past it, the casts of lengths to 32 bits lose nothing.
  if (TotalWith(plan, plan.jsonSize) > kMostTotal) return false;
  Cut(plan, std::max<std::uint64_t>(1, part_bytes));
  return true;
}

std::uint64_t WriteGlbPart(const GlbPlan& plan, const GlbPart& part, OutputWriter& out,
                           std::uint64_t before, GlbLengths* lengths) {
  const auto json = [&](GlbJsonPart section, std::size_t begin, std::size_t end) {
    return WriteGlbJsonPart(&out, section, plan.placed, begin, end, plan.views, plan.generator);
  };
  switch (part.kind) {
    case GlbPartKind::kHead: {
      WriteWord(out, kMagic);
      WriteWord(out, 2);
      WriteWord(out,
                plan.measured ? static_cast<std::uint32_t>(TotalWith(plan, plan.jsonSize)) : 0);
      WriteWord(out, plan.measured ? static_cast<std::uint32_t>(GlbPadded(plan.jsonSize)) : 0);
      WriteWord(out, kJsonChunk);
      return kHeadBytes + json(GlbJsonPart::kHead, 0, plan.placed.size());
    }
    case GlbPartKind::kJson:
      return json(part.section, part.begin, part.end);
    case GlbPartKind::kTail: {
      const std::uint64_t tail = json(GlbJsonPart::kTail, 0, 0);
      // `before` holds the 20 bytes of headers and all the JSON so far. With 1020 bytes before and
      // a tail of 50, the JSON is 1050 bytes, padded to 1052 with two spaces.
      const std::uint64_t json_size = before - kHeadBytes + tail;
      if (lengths != nullptr) {
        // In the order of the header's two length words, which lie side by side at bytes 8 to 15:
        // the whole file, then the padded JSON.
        const std::uint32_t words[2] = {static_cast<std::uint32_t>(TotalWith(plan, json_size)),
                                        static_cast<std::uint32_t>(GlbPadded(json_size))};
        std::memcpy(lengths->data(), words, 8);  // little-endian, as WriteWord
      }
      const std::uint64_t padding = GlbPadded(json_size) - json_size;
      WriteBytes(out, "   ", static_cast<std::size_t>(padding));
      if (BinPart(plan.views) == 0) return tail + padding;
      // Already a multiple of four, as positions take 12 bytes each and index lists are padded, so
      // the chunk needs no padding of its own.
      WriteWord(out, static_cast<std::uint32_t>(plan.views.positions + plan.views.indices));
      WriteWord(out, kBinChunk);
      return tail + padding + 8;
    }
    case GlbPartKind::kPositions:
    case GlbPartKind::kIndices:
      return WriteItems(plan, part, out);
  }
  return 0;
}

}  // namespace quelmor
