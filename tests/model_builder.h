// Builds model files byte by byte for tests, examples and seeds. The scan starts its first pass
// at offset 6000, and a record found there begins one byte later, so the first record lands at
// offset 6001; `Position()` tells the scan position at which the next record will be found.
#ifndef QUELMOR_TESTS_MODEL_BUILDER_H_
#define QUELMOR_TESTS_MODEL_BUILDER_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quelmor::testing {

// A point as the model file stores it: coordinates (a, b, c) become the drawing point (a, -c, b).
struct ModelPoint {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
};

class ModelBuilder {
 public:
  static constexpr std::int64_t kFirstRecordOffset = 6001;

  ModelBuilder() : bytes_(kFirstRecordOffset, 0) {}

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
  ModelBuilder& VertexList1A(const std::vector<ModelPoint>& points) {
    return VertexList(0x1A, points, 0);
  }
  // 0x29: 6 bytes of head, 12 per point (the last six of each entry are not read; `filler` goes
  // there).
  ModelBuilder& VertexList29(const std::vector<ModelPoint>& points, std::uint8_t filler = 0) {
    return VertexList(0x29, points, 6, filler);
  }

  // 0x2A and 0x3E: corner count in byte 2, 11 unread bytes, then 2 bytes per corner.
  ModelBuilder& FaceList2A(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x2A, slots, 1, filler);
  }
  ModelBuilder& Face3E(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x3E, slots, 1, filler);
  }
  // 0x7A: 6 bytes per corner.
  ModelBuilder& FaceList7A(const std::vector<int>& slots, std::uint8_t filler = 0) {
    return Face(0x7A, slots, 5, filler);
  }

  ModelBuilder& MoveTo(int slot) { return Bytes({0x0F, 0x00, slot, 0x00}); }
  ModelBuilder& LineTo(int slot) { return Bytes({0x10, 0x00, slot, 0x00}); }
  ModelBuilder& Marker0D(int low, int high) { return Bytes({0x0D, 0x00, low, high}); }
  ModelBuilder& ViewEffect24(int code) { return Bytes({0x24, 0x00, 0, 0, code, 0, 0, 0, 0, 0}); }
  // The byte after a 0x39 record is its look-ahead byte; append it (or a record) next.
  ModelBuilder& ViewEffect39(int code) { return Bytes({0x39, 0x00, 0, 0, code, 0, 0, 0}); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  void Coordinate(std::int32_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes_.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(bits >> 8));
  }

  ModelBuilder& VertexList(int opcode, const std::vector<ModelPoint>& points, int extra,
                           std::uint8_t filler = 0) {
    Bytes({opcode, 0x00, 0, 0, static_cast<int>(points.size()), 0});
    for (const ModelPoint& p : points) {
      Coordinate(p.a);
      Coordinate(p.b);
      Coordinate(p.c);
      bytes_.insert(bytes_.end(), static_cast<std::size_t>(extra), filler);
    }
    return *this;
  }

  ModelBuilder& Face(int opcode, const std::vector<int>& slots, int extra, std::uint8_t filler) {
    Bytes({opcode, 0x00, static_cast<int>(slots.size())});
    bytes_.insert(bytes_.end(), 11, filler);
    for (int slot : slots) {
      bytes_.push_back(static_cast<std::uint8_t>(slot));
      bytes_.insert(bytes_.end(), static_cast<std::size_t>(extra), filler);
    }
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace quelmor::testing

#endif  // QUELMOR_TESTS_MODEL_BUILDER_H_
