// The one encoder of the model format, for the tests, the examples, the benchmarks' workloads,
// the fuzz seeds and the wine corpus. The Append functions write one record each at the end of
// a byte vector; `filler` gives every byte that the converter does not read. ModelBuilder
// strings them together after the file's header. The scan starts its first pass at offset 6000,
// and a record found there begins one byte later, so the first record lands at offset 6001;
// `Position()` tells the scan position at which the next record will be found.
#ifndef QUELMOR_TESTKIT_MODEL_BUILDER_H_
#define QUELMOR_TESTKIT_MODEL_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/convert_model.h"
#include "model/record_table.h"

namespace quelmor::test {

using ByteVector = std::vector<std::uint8_t>;

// A point as the model file stores it: coordinates (a, b, c) become the drawing point (a, -c, b).
struct ModelPoint {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
};

// The table's row of `opcode`.
inline const RecordSpec& RowOf(std::uint8_t opcode) {
  for (const RecordSpec& row : kRecordTable) {
    if (row.opcode == opcode) return row;
  }
  throw "no record has this opcode";
}

// A signed 16-bit little-endian coordinate.
inline void AppendCoordinate(ByteVector& out, std::int32_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

template <typename Filler>
void AppendFiller(ByteVector& out, std::size_t count, Filler& filler) {
  for (std::size_t i = 0; i < count; ++i) out.push_back(filler());
}

// 0x1A and 0x29: the opcode word, two unread bytes, the count, an unread byte. The entries then
// follow one by one (AppendVertexEntry).
template <typename Filler>
void AppendVertexListHead(ByteVector& out, std::uint8_t opcode, std::size_t count, Filler& filler) {
  out.push_back(opcode);
  out.push_back(0x00);
  AppendFiller(out, 2, filler);
  out.push_back(static_cast<std::uint8_t>(count));
  AppendFiller(out, 1, filler);
}

// One entry: its three coordinates, and for a 0x29 list six unread bytes.
template <typename Filler>
void AppendVertexEntry(ByteVector& out, std::uint8_t opcode, const ModelPoint& p, Filler& filler) {
  AppendCoordinate(out, p.a);
  AppendCoordinate(out, p.b);
  AppendCoordinate(out, p.c);
  const RecordSpec& row = RowOf(opcode);
  AppendFiller(out, std::size_t{row.sizeStride} - 6, filler);
}

// 0x2A, 0x3E and 0x7A: the opcode word, the corner count, 11 unread bytes. The corners then
// follow one by one (AppendFaceCorner).
template <typename Filler>
void AppendFaceHead(ByteVector& out, std::uint8_t opcode, std::size_t corners, Filler& filler) {
  out.push_back(opcode);
  out.push_back(0x00);
  out.push_back(static_cast<std::uint8_t>(corners));
  AppendFiller(out, std::size_t{RowOf(opcode).sizeBase} - 3, filler);
}

// One corner: its slot, then the unread rest of its entry (one byte, five for 0x7A).
template <typename Filler>
void AppendFaceCorner(ByteVector& out, std::uint8_t opcode, std::uint8_t slot, Filler& filler) {
  out.push_back(slot);
  AppendFiller(out, std::size_t{RowOf(opcode).sizeStride} - 1, filler);
}

// 0x0F (move to) and 0x10 (line to): the opcode word, the slot, an unread byte.
template <typename Filler>
void AppendPen(ByteVector& out, std::uint8_t opcode, std::uint8_t slot, Filler& filler) {
  out.push_back(opcode);
  out.push_back(0x00);
  out.push_back(slot);
  AppendFiller(out, 1, filler);
}

// 0x24 and 0x39: the opcode word, two unread bytes, the effect code, the unread rest. The byte
// after a 0x39 record is its look-ahead byte; append it (or a record) next.
template <typename Filler>
void AppendViewEffect(ByteVector& out, std::uint8_t opcode, std::uint8_t code, Filler& filler) {
  out.push_back(opcode);
  out.push_back(0x00);
  AppendFiller(out, 2, filler);
  out.push_back(code);
  AppendFiller(out, std::size_t{RowOf(opcode).sizeBase} - 5, filler);
}

// A record of fixed size, every byte after the opcode word unread but its guard byte, which
// holds the value that lets the record be recognised (or `guard`, to make it fail).
template <typename Filler>
void AppendFixedRecord(ByteVector& out, std::uint8_t opcode, std::uint8_t guard, Filler& filler) {
  const RecordSpec& row = RowOf(opcode);
  out.push_back(opcode);
  out.push_back(0x00);
  for (std::size_t i = 2; i < row.sizeBase; ++i) {
    out.push_back(i == row.guardIndex ? guard : filler());
  }
}

template <typename Filler>
void AppendFixedRecord(ByteVector& out, std::uint8_t opcode, Filler& filler) {
  AppendFixedRecord(out, opcode, RowOf(opcode).guardValue, filler);
}

// Gives the same byte every time.
struct SameByte {
  std::uint8_t value = 0;
  std::uint8_t operator()() const { return value; }
};

class ModelBuilder {
 public:
  static constexpr std::int64_t kFirstRecordOffset = kScanStart + 1;

  // The header (`header_fill` bytes), then the zero lead byte of the first pass.
  explicit ModelBuilder(std::uint8_t header_fill = 0)
      : bytes_(static_cast<std::size_t>(kScanStart), header_fill) {
    bytes_.push_back(0);
  }

  // Records alone, without the header: what the fuzz target also places at the scan start.
  static ModelBuilder RecordsOnly() {
    ModelBuilder m;
    m.bytes_.clear();
    return m;
  }

  // The scan position at which a record appended now is found.
  std::int64_t Position() const { return static_cast<std::int64_t>(bytes_.size()) - 1; }

  ModelBuilder& Bytes(std::initializer_list<int> values) {
    for (int v : values) bytes_.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  ModelBuilder& Bytes(const std::vector<std::uint8_t>& values) {
    bytes_.insert(bytes_.end(), values.begin(), values.end());
    return *this;
  }
  ModelBuilder& Zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
  }

  // 0x1A: 6 bytes of head, 6 per point.
  ModelBuilder& VertexList1A(const std::vector<ModelPoint>& points, std::uint8_t filler = 0) {
    return VertexList(0x1A, points, filler);
  }
  // 0x29: 6 bytes of head, 12 per point (the last six of each entry are not read; `filler` goes
  // there).
  ModelBuilder& VertexList29(const std::vector<ModelPoint>& points, std::uint8_t filler = 0) {
    return VertexList(0x29, points, filler);
  }

  // 0x2A and 0x3E: corner count in byte 2, 11 unread bytes, then 2 bytes per corner.
  ModelBuilder& FaceList2A(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x2A, slots, filler);
  }
  ModelBuilder& Face3E(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x3E, slots, filler);
  }
  // 0x7A: 6 bytes per corner.
  ModelBuilder& FaceList7A(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x7A, slots, filler);
  }

  ModelBuilder& MoveTo(int slot) { return Pen(0x0F, slot); }
  ModelBuilder& LineTo(int slot) { return Pen(0x10, slot); }
  ModelBuilder& Marker0D(int low, int high) { return Bytes({0x0D, 0x00, low, high}); }
  ModelBuilder& ViewEffect24(int code) { return ViewEffect(0x24, code); }
  // The byte after a 0x39 record is its look-ahead byte; append it (or a record) next.
  ModelBuilder& ViewEffect39(int code) { return ViewEffect(0x39, code); }
  // A record that the scan steps over, its guard byte set so that it is recognised.
  ModelBuilder& Skipped(int opcode, std::uint8_t filler = 0) {
    SameByte fill{filler};
    AppendFixedRecord(bytes_, static_cast<std::uint8_t>(opcode), fill);
    return *this;
  }
  // The same with another guard byte.
  ModelBuilder& Skipped(int opcode, int guard, std::uint8_t filler) {
    SameByte fill{filler};
    AppendFixedRecord(bytes_, static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(guard),
                      fill);
    return *this;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  ModelBuilder& VertexList(std::uint8_t opcode, const std::vector<ModelPoint>& points,
                           std::uint8_t filler) {
    SameByte fill{filler};
    SameByte zero{0};
    AppendVertexListHead(bytes_, opcode, points.size(), zero);
    for (const ModelPoint& p : points) AppendVertexEntry(bytes_, opcode, p, fill);
    return *this;
  }

  ModelBuilder& Face(std::uint8_t opcode, const std::vector<int>& slots, std::uint8_t filler) {
    SameByte fill{filler};
    AppendFaceHead(bytes_, opcode, slots.size(), fill);
    for (int slot : slots) AppendFaceCorner(bytes_, opcode, static_cast<std::uint8_t>(slot), fill);
    return *this;
  }

  ModelBuilder& Pen(std::uint8_t opcode, int slot) {
    SameByte zero{0};
    AppendPen(bytes_, opcode, static_cast<std::uint8_t>(slot), zero);
    return *this;
  }

  ModelBuilder& ViewEffect(std::uint8_t opcode, int code) {
    SameByte zero{0};
    AppendViewEffect(bytes_, opcode, static_cast<std::uint8_t>(code), zero);
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_MODEL_BUILDER_H_
