#include "dxf/dxf_writer.h"

#include <new>

#include "base/print_template.h"

namespace quelmor {

namespace {

// The target's layer as text, formatted again only when the layer has changed: the entities of
// one layer come in long runs. Formatted for every entity instead, convert_bench's dense and
// mixed models take markedly longer (bench/RESULTS.md, "Current figures: every fast path against
// its plain rule").
const DecimalCounter& LayerText(EntityTarget& target) {
  if (target.layerText.value != target.layer || target.layerText.length == 0) {
    target.layerText = DecimalText(target.layer);
  }
  return target.layerText;
}

// The entity templates. Each entity is formatted with one reservation of the writer's buffer:
// its pieces then follow one another in a register, not through the writer's fill count.
constexpr FixedString kLineHead = "0\nLINE\n8\n%d\n";
constexpr FixedString kFaceHead = "0\n3DFACE\n8\n%d\n62\n1\n";
constexpr FixedString kPolylineHead = "0\nPOLYLINE\n8\n%d\n66\n1\n70\n9\n";
constexpr FixedString kVertexHead = "0\nVERTEX\n8\n%d\n";
constexpr FixedString kPoint0 = "10\n%f\n20\n%f\n30\n%f\n";
constexpr FixedString kPoint1 = "11\n%f\n21\n%f\n31\n%f\n";
constexpr FixedString kPoint2 = "12\n%f\n22\n%f\n32\n%f\n";
constexpr FixedString kPoint3 = "13\n%f\n23\n%f\n33\n%f\n";

// The coordinates are written from their texts, short enough for a whole entity to fit in the
// smallest buffer a writer may have.
constexpr std::size_t kMostPoint = kMostText<kPoint0, WholeText, WholeText, WholeText>;
constexpr std::size_t kMostLine = kMostText<kLineHead, DecimalCounter> + 2 * kMostPoint;
constexpr std::size_t kMostFace = kMostText<kFaceHead, DecimalCounter> + 4 * kMostPoint;
constexpr std::size_t kMostVertex = kMostText<kVertexHead, DecimalCounter> + kMostPoint;
static_assert(kMostFace <= kMinOutputCapacity && kMostLine <= kMinOutputCapacity);

// The point `text` under the groups 10 + digit, 20 + digit and 30 + digit, at `at`, which has
// room for kMostPoint bytes.
inline char* PointGroupsAt(char* at, const PointText& text, int digit) {
  const WholeText x = text.x;
  const WholeText y = text.y;
  const WholeText z = text.z;
  switch (digit) {
    case 0:
      return PrintAt<kPoint0>(at, x, y, z);
    case 1:
      return PrintAt<kPoint1>(at, x, y, z);
    case 2:
      return PrintAt<kPoint2>(at, x, y, z);
    default:
      return PrintAt<kPoint3>(at, x, y, z);
  }
}

// Hands the entity to the target's observer, when it has one: a branch that is never taken
// costs the drawing nothing measurable.
inline void Observe(const EntityTarget& target, EntityKind kind, const EntityPoint* points,
                    std::size_t count) {
  if (target.observer.entity != nullptr) {
    target.observer.entity(target.observer.context, kind, target.layer, points, count);
  }
}

}  // namespace

void WriteDxfPrologue(OutputWriter& dxf) {
  Print<"0\n">(dxf);
  Print<"SECTION\n">(dxf);
  Print<"2\n">(dxf);
  Print<"HEADER\n">(dxf);
  Print<"0\n">(dxf);
  Print<"ENDSEC\n">(dxf);
  Print<"0\n">(dxf);
  Print<"SECTION\n">(dxf);
  Print<"2\n">(dxf);
  Print<"ENTITIES\n">(dxf);
}

void WriteDxfTrailer(OutputWriter& dxf) {
  Print<"0\nENDSEC\n0\nEOF\n">(dxf);
}

void EmitLine(EntityTarget& target, std::int32_t start, std::int32_t end) {
  OutputWriter& dxf = *target.out;
  if (TakesText(dxf)) {
    const PointText* points = target.points;
    char* at = PrintAt<kLineHead>(ReserveText(dxf, kMostLine), LayerText(target));
    at = PointGroupsAt(at, points[start], 0);
    at = PointGroupsAt(at, points[end], 1);
    CommitText(dxf, at);
  }
  if (target.observer.entity != nullptr) {
    const EntityPoint ends[2] = {target.values[start], target.values[end]};
    Observe(target, EntityKind::kLine, ends, 2);
  }
}

void EmitFace(EntityTarget& target, std::int32_t c1, std::int32_t c2, std::int32_t c3,
              std::int32_t c4) {
  OutputWriter& dxf = *target.out;
  if (TakesText(dxf)) {
    const PointText* points = target.points;
    char* at = PrintAt<kFaceHead>(ReserveText(dxf, kMostFace), LayerText(target));
    at = PointGroupsAt(at, points[c1], 0);
    at = PointGroupsAt(at, points[c2], 1);
    at = PointGroupsAt(at, points[c3], 2);
    at = PointGroupsAt(at, points[c4], 3);
    CommitText(dxf, at);
  }
  if (target.observer.entity != nullptr) {
    const EntityPoint corners[4] = {target.values[c1], target.values[c2], target.values[c3],
                                    target.values[c4]};
    Observe(target, EntityKind::kFace, corners, 4);
  }
}

void EmitPolyline(EntityTarget& target, const std::uint8_t* slots, std::size_t count) {
  OutputWriter& dxf = *target.out;
  if (TakesText(dxf)) {
    const DecimalCounter& layer = LayerText(target);
    Print<kPolylineHead>(dxf, layer);
    for (std::size_t i = 0; i < count; ++i) {
      char* at = PrintAt<kVertexHead>(ReserveText(dxf, kMostVertex), layer);
      CommitText(dxf, PointGroupsAt(at, target.points[slots[i]], 0));
    }
    Print<"0\nSEQEND\n8\n0\n">(dxf);
  }
  if (target.observer.entity != nullptr) {
    // Room left unset until filled: set to zeros first, as an array of points is, it took 3,060
    // bytes of stores for each polyline.
    alignas(EntityPoint) unsigned char room[kMostPolylineVertices * sizeof(EntityPoint)];
    auto* vertices = reinterpret_cast<EntityPoint*>(room);
    const std::size_t n = count < kMostPolylineVertices ? count : kMostPolylineVertices;
    for (std::size_t i = 0; i < n; ++i) new (&vertices[i]) EntityPoint(target.values[slots[i]]);
    Observe(target, EntityKind::kPolyline, vertices, n);
  }
}

}  // namespace quelmor
