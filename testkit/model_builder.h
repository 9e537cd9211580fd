// The one encoder of the model format, for the tests, the examples, the benchmarks' workloads,
// the fuzz seeds and the wine corpus. The Append functions write one record each at the end of
// a byte vector; `filler` gives every byte that the converter does not read. ModelBuilder
// strings them together after the file's header, with the unread bytes that UnreadBytes names
// (zeros, or the patterns of the wine corpus). The scan starts its first pass at offset 6000,
// and a record found there begins one byte later, so the first record lands at offset 6001;
// `Position()` tells the scan position at which the next record will be found.
#ifndef QUELMOR_TESTKIT_MODEL_BUILDER_H_
#define QUELMOR_TESTKIT_MODEL_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

// Gives the bytes of a pattern in turn, over and over: one byte, or a cycle of several.
class Fill {
 public:
  Fill(std::uint8_t byte = 0) : bytes_{byte} {}  // NOLINT(google-explicit-constructor)
  Fill(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t operator()() {
    const std::uint8_t byte = bytes_[next_];
    next_ = (next_ + 1) % bytes_.size();
    return byte;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

// What a model holds where the converter reads nothing. By default zeros, with the records
// back to back. Each record starts its patterns afresh; a list's entries continue theirs from
// entry to entry.
struct UnreadBytes {
  std::uint8_t header = 0;
  Fill listHead;
  Fill listEntries;
  Fill faceHead;
  Fill faceCorners;
  Fill viewEffect;
  // A zero byte before every record but the first, which the scan meets as an unrecognised
  // position between the records.
  bool zeroBeforeRecords = false;

  // Every unread byte from a pattern of its own, none of them zero, and a zero byte between
  // records: a build that read an unread byte, or lost its place between records, gives
  // another drawing than the others. The models that the Windows builds convert under wine
  // side by side with the Linux one are made so.
  static UnreadBytes Patterned() {
    return {.header = 0x55,
            .listHead = {0x11, 0x22, 0x33},
            .listEntries = {1, 2, 3, 4, 5, 6},
            .faceHead = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14},
            .faceCorners = 1,
            .viewEffect = {1, 2, 3, 4, 5, 6, 7},
            .zeroBeforeRecords = true};
  }
};

class ModelBuilder {
 public:
  static constexpr std::int64_t kFirstRecordOffset = kScanStart + 1;

  // The header, then the zero lead byte of the first pass.
  explicit ModelBuilder(UnreadBytes unread = {})
      : unread_(std::move(unread)), bytes_(static_cast<std::size_t>(kScanStart), unread_.header) {
    bytes_.push_back(0);
    firstRecord_ = true;
  }

  // Records alone, without the header: what the fuzz target also places at the scan start.
  static ModelBuilder RecordsOnly() {
    ModelBuilder m;
    m.bytes_.clear();
    return m;
  }

  // The scan position at which a record appended now is found.
  std::int64_t Position() const { return static_cast<std::int64_t>(bytes_.size()) - 1; }

  // Bytes as they are, no record: never a zero byte before them.
  ModelBuilder& Bytes(std::initializer_list<int> values) {
    for (int v : values) bytes_.push_back(static_cast<std::uint8_t>(v));
    firstRecord_ = false;
    return *this;
  }
  ModelBuilder& Bytes(const std::vector<std::uint8_t>& values) {
    bytes_.insert(bytes_.end(), values.begin(), values.end());
    firstRecord_ = false;
    return *this;
  }
  ModelBuilder& Zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    firstRecord_ = false;
    return *this;
  }
  // Drops the last `count` bytes: a record that the file's end cuts short.
  ModelBuilder& CutBy(std::size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
  }

  // 0x1A: 6 bytes of head, 6 per point.
  ModelBuilder& VertexList1A(const std::vector<ModelPoint>& points) {
    return VertexList(0x1A, points, unread_.listEntries);
  }
  ModelBuilder& VertexList1A(const std::vector<ModelPoint>& points, Fill entries) {
    return VertexList(0x1A, points, std::move(entries));
  }
  // 0x29: 6 bytes of head, 12 per point (the last six of each entry are not read; `entries`
  // goes there).
  ModelBuilder& VertexList29(const std::vector<ModelPoint>& points) {
    return VertexList(0x29, points, unread_.listEntries);
  }
  ModelBuilder& VertexList29(const std::vector<ModelPoint>& points, Fill entries) {
    return VertexList(0x29, points, std::move(entries));
  }

  // 0x2A and 0x3E: corner count in byte 2, 11 unread bytes, then 2 bytes per corner. A `fill`
  // given goes to every unread byte of the record.
  ModelBuilder& FaceList2A(const std::vector<int>& slots) { return Face(0x2A, slots); }
  ModelBuilder& FaceList2A(const std::vector<int>& slots, const Fill& fill) {
    return Face(0x2A, slots, fill, fill);
  }
  ModelBuilder& Face3E(const std::vector<int>& slots) { return Face(0x3E, slots); }
  ModelBuilder& Face3E(const std::vector<int>& slots, const Fill& fill) {
    return Face(0x3E, slots, fill, fill);
  }
  // 0x7A: 6 bytes per corner.
  ModelBuilder& FaceList7A(const std::vector<int>& slots) { return Face(0x7A, slots); }
  ModelBuilder& FaceList7A(const std::vector<int>& slots, const Fill& fill) {
    return Face(0x7A, slots, fill, fill);
  }
  // Any of the three face records by its opcode.
  ModelBuilder& Face(std::uint8_t opcode, const std::vector<int>& slots) {
    return Face(opcode, slots, unread_.faceHead, unread_.faceCorners);
  }

  ModelBuilder& MoveTo(int slot) { return Pen(0x0F, slot); }
  ModelBuilder& LineTo(int slot) { return Pen(0x10, slot); }
  ModelBuilder& Marker0D(int low, int high) {
    BeginRecord();
    return Bytes({0x0D, 0x00, low, high});
  }
  ModelBuilder& ViewEffect24(int code) { return ViewEffect(0x24, code); }
  // The byte after a 0x39 record is its look-ahead byte; append it (or a record) next.
  ModelBuilder& ViewEffect39(int code) { return ViewEffect(0x39, code); }
  // A record that the scan steps over, its guard byte set so that it is recognised.
  ModelBuilder& Skipped(int opcode, Fill filler = {}) {
    BeginRecord();
    AppendFixedRecord(bytes_, static_cast<std::uint8_t>(opcode), filler);
    return *this;
  }
  // The same with another guard byte.
  ModelBuilder& Skipped(int opcode, int guard, Fill filler) {
    BeginRecord();
    AppendFixedRecord(bytes_, static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(guard),
                      filler);
    return *this;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  // The zero byte between records, where the model has them.
  void BeginRecord() {
    if (unread_.zeroBeforeRecords && !firstRecord_) bytes_.push_back(0);
    firstRecord_ = false;
  }

  ModelBuilder& VertexList(std::uint8_t opcode, const std::vector<ModelPoint>& points,
                           Fill entries) {
    BeginRecord();
    Fill head = unread_.listHead;
    AppendVertexListHead(bytes_, opcode, points.size(), head);
    for (const ModelPoint& p : points) AppendVertexEntry(bytes_, opcode, p, entries);
    return *this;
  }

  ModelBuilder& Face(std::uint8_t opcode, const std::vector<int>& slots, Fill head, Fill corners) {
    BeginRecord();
    AppendFaceHead(bytes_, opcode, slots.size(), head);
    for (int slot : slots) {
      AppendFaceCorner(bytes_, opcode, static_cast<std::uint8_t>(slot), corners);
    }
    return *this;
  }

  ModelBuilder& Pen(std::uint8_t opcode, int slot) {
    BeginRecord();
    Fill zero;
    AppendPen(bytes_, opcode, static_cast<std::uint8_t>(slot), zero);
    return *this;
  }

  ModelBuilder& ViewEffect(std::uint8_t opcode, int code) {
    BeginRecord();
    Fill rest = unread_.viewEffect;
    AppendViewEffect(bytes_, opcode, static_cast<std::uint8_t>(code), rest);
    return *this;
  }

  UnreadBytes unread_;
  std::vector<std::uint8_t> bytes_;
  bool firstRecord_ = false;  // nothing appended since the lead byte of the first pass
};

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_MODEL_BUILDER_H_
