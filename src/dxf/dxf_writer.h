// The DXF drawing: an empty HEADER section and one ENTITIES section of LINE, 3DFACE and
// POLYLINE entities. Nothing is held back; each call writes its whole entity, or, for a
// writer whose sink takes no text (a batch run that asks only for meshes), tells the observer
// of it alone.
#ifndef QUELMOR_DXF_DXF_WRITER_H_
#define QUELMOR_DXF_DXF_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "base/number_format.h"
#include "base/output_writer.h"

namespace quelmor {

// The "%f" texts of one point's coordinates, made when the point is stored: a point is mostly
// written more often than it is stored.
struct PointText {
  WholeText x;
  WholeText y;
  WholeText z;
};

// A point's coordinates in drawing axes, the values whose texts the drawing holds.
struct EntityPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

enum class EntityKind : std::uint8_t { kLine, kFace, kPolyline };

// An optional watcher of what the drawing receives, for front ends that count or show the
// entities without reading the drawing back. Called once per entity, after it is written, with
// its layer and its points in the order written: a LINE's 2, a 3DFACE's 4 (a triangle's first
// corner again as its fourth), a POLYLINE's vertices. A SEQEND is not reported.
struct EntityObserver {
  void* context = nullptr;
  void (*entity)(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
                 std::size_t count) = nullptr;
};

// What every entity is written with: the drawing's writer, the texts (and, for the observer,
// the values) of the points that slot numbers name, and the layer of every entity but SEQEND.
struct EntityTarget {
  OutputWriter* out = nullptr;
  const PointText* points = nullptr;
  const EntityPoint* values = nullptr;
  EntityObserver observer{};
  std::int64_t layer = 0;
  // The layer last written, as text (length 0 before the first entity).
  DecimalCounter layerText{.length = 0};
};

void WriteDxfPrologue(OutputWriter& dxf);
void WriteDxfTrailer(OutputWriter& dxf);

// One LINE on the target's layer from the start slot's point to the end slot's point.
void EmitLine(EntityTarget& target, std::int32_t start, std::int32_t end);

// One 3DFACE on the target's layer with the four slots' points as corners 1 to 4.
void EmitFace(EntityTarget& target, std::int32_t c1, std::int32_t c2, std::int32_t c3,
              std::int32_t c4);

// A polyline's vertex count is a single byte of its record.
inline constexpr std::size_t kMostPolylineVertices = 255;

// One closed 3D POLYLINE on the target's layer, a VERTEX per slot in order (at most
// kMostPolylineVertices), and SEQEND on layer 0.
void EmitPolyline(EntityTarget& target, const std::uint8_t* slots, std::size_t count);

}  // namespace quelmor

#endif  // QUELMOR_DXF_DXF_WRITER_H_
