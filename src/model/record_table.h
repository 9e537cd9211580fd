// The record table: which opcodes exist, how each is guarded, how long each record is and which
// handler decodes it (docs/format.md names the columns). A record is found by looking its opcode
// up (kIndexByOpcode below), so the rows' order means nothing.
#ifndef QUELMOR_MODEL_RECORD_TABLE_H_
#define QUELMOR_MODEL_RECORD_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/conversion_state.h"
#include "model/record_handlers.h"

namespace quelmor {

using RecordHandler = void (*)(ConversionState&);

struct RecordSpec {
  std::uint8_t opcode;
  std::uint8_t guardIndex;  // 0: no guard
  std::uint8_t guardValue;
  std::uint16_t sizeBase;
  std::uint16_t sizeStride;  // 0 for a record of fixed size
  std::uint8_t countIndex;   // window byte that holds the count of a counted record
  RecordHandler handler;     // nullptr: stepped over
};

inline constexpr std::uint8_t kNoGuard = 0;

// clang-format off
inline constexpr RecordSpec kRecordTable[] = {
  // opcode guard     value  base stride count  handler
  {0x2A,   kNoGuard, 0x00,  14,  2,     2,     OnFaceList2A},
  {0x1A,   kNoGuard, 0x00,  6,   6,     4,     OnVertexList1A},
  {0x0D,   kNoGuard, 0x00,  4,   0,     0,     OnMarker0D},
  {0x0F,   kNoGuard, 0x00,  4,   0,     0,     OnMoveTo},
  {0x10,   kNoGuard, 0x00,  4,   0,     0,     OnLineTo},
  {0x18,   kNoGuard, 0x00,  24,  0,     0,     nullptr},
  {0x22,   kNoGuard, 0x00,  2,   0,     0,     nullptr},
  {0x23,   kNoGuard, 0x00,  4,   0,     0,     nullptr},
  {0x24,   kNoGuard, 0x00,  10,  0,     0,     OnViewEffect24},
  {0x25,   kNoGuard, 0x00,  14,  0,     0,     nullptr},
  {0x29,   kNoGuard, 0x00,  6,   12,    4,     OnVertexList29},
  {0x38,   kNoGuard, 0x00,  2,   0,     0,     nullptr},
  {0x39,   kNoGuard, 0x00,  8,   0,     0,     OnViewEffect39},
  {0x3E,   kNoGuard, 0x00,  14,  2,     2,     OnFace3E},
  {0x43,   kNoGuard, 0x00,  26,  0,     0,     nullptr},
  {0x46,   kNoGuard, 0x00,  22,  0,     0,     nullptr},
  {0x48,   2,        0xFF,  28,  0,     0,     nullptr},
  {0x50,   3,        0xF0,  4,   0,     0,     nullptr},
  {0x51,   3,        0xF0,  4,   0,     0,     nullptr},
  {0x52,   3,        0xF0,  4,   0,     0,     nullptr},
  {0x7A,   kNoGuard, 0x00,  14,  6,     2,     OnFaceList7A},
};
// clang-format on

inline constexpr std::size_t kRecordKinds = std::size(kRecordTable);

// How far past window byte 0 recognition (FindRecord) reads: the opcode, the 0x00 after it and
// a guard byte.
inline constexpr std::size_t kRecognitionReach = 4;

// The most bytes from window byte 0 that a row's handler may read: the record at its longest
// (a count of 255) and the byte after it, which a 0x39 view effect looks ahead to.
constexpr std::size_t LargestReach(const RecordSpec& row) {
  return std::size_t{row.sizeBase} + std::size_t{row.sizeStride} * 255 + 1;
}

// The window holds what every handler and every recognition reads, so that none needs a check.
static_assert(
    [] {
      for (const RecordSpec& row : kRecordTable) {
        if (LargestReach(row) > kRecordReach) return false;
      }
      return true;
    }(),
    "a record reaches past kRecordReach");
static_assert(
    [] {
      for (const RecordSpec& row : kRecordTable) {
        if (row.guardIndex != kNoGuard &&
            (row.guardIndex < 2 || row.guardIndex >= kRecognitionReach))
          return false;
      }
      return true;
    }(),
    "a guard byte lies outside what recognition reads");
static_assert(
    [] {
      for (const RecordSpec& row : kRecordTable) {
        // A counted record's size comes from a byte of its fixed head, past the opcode word.
        if (row.sizeStride != 0 && (row.countIndex < 2 || row.countIndex >= row.sizeBase))
          return false;
        if (row.sizeStride == 0 && row.countIndex != 0) return false;
      }
      return true;
    }(),
    "a count byte lies outside its record's fixed head");

namespace record_detail {

// Row number + 1 of each opcode, 0 for a byte that is no opcode. No two rows share an opcode, so
// looking the opcode up finds the same row as testing the rows in order.
consteval std::array<std::uint8_t, 256> IndexByOpcode() {
  std::array<std::uint8_t, 256> index = {};
  for (std::size_t row = 0; row < kRecordKinds; ++row) {
    if (index[kRecordTable[row].opcode] != 0) throw "two rows share an opcode";
    index[kRecordTable[row].opcode] = static_cast<std::uint8_t>(row + 1);
  }
  return index;
}

inline constexpr std::array<std::uint8_t, 256> kIndexByOpcode = IndexByOpcode();

}  // namespace record_detail

// The row that the record at window byte 0 matches: its opcode, a 0x00 in window byte 1 and
// its guard byte; nullptr when no row matches.
inline const RecordSpec* FindRecord(const std::uint8_t* window) {
  const std::uint8_t index = record_detail::kIndexByOpcode[window[0]];
  if (index == 0 || window[1] != 0x00) return nullptr;
  const RecordSpec& row = kRecordTable[index - 1];
  if (row.guardIndex != kNoGuard && window[row.guardIndex] != row.guardValue) return nullptr;
  return &row;
}

// The record's size in bytes, from its count byte for a counted record.
inline std::int64_t RecordSize(const RecordSpec& row, const std::uint8_t* window) {
  return row.sizeBase + std::int64_t{row.sizeStride} * window[row.countIndex];
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_RECORD_TABLE_H_
