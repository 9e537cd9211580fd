#include "model/record_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

namespace quelmor {
namespace {

// A window with the given first bytes and zeros after them.
std::array<std::uint8_t, kWindowSize> Window(std::initializer_list<int> head) {
  std::array<std::uint8_t, kWindowSize> window = {};
  std::size_t i = 0;
  for (int b : head) window[i++] = static_cast<std::uint8_t>(b);
  return window;
}

// Every record of the format, by the first bytes of its window, with its size.
const struct {
  std::initializer_list<int> head;
  std::int64_t size;
} kRecords[] = {
    {{0x2A, 0x00, 0}, 14},
    {{0x2A, 0x00, 255}, 14 + 2 * 255},
    {{0x1A, 0x00, 9, 9, 0}, 6},
    {{0x1A, 0x00, 0, 0, 255}, 6 + 6 * 255},
    {{0x0D, 0x00}, 4},
    {{0x0F, 0x00}, 4},
    {{0x10, 0x00}, 4},
    {{0x18, 0x00}, 24},
    {{0x22, 0x00}, 2},
    {{0x23, 0x00}, 4},
    {{0x24, 0x00}, 10},
    {{0x25, 0x00}, 14},
    {{0x29, 0x00, 0, 0, 0}, 6},
    {{0x29, 0x00, 0, 0, 255}, 3066},
    {{0x38, 0x00}, 2},
    {{0x39, 0x00}, 8},
    {{0x3E, 0x00, 0x80}, 14 + 2 * 0x80},
    {{0x43, 0x00}, 26},
    {{0x46, 0x00}, 22},
    {{0x48, 0x00, 0xFF}, 28},
    {{0x50, 0x00, 0, 0xF0}, 4},
    {{0x51, 0x00, 0x12, 0xF0}, 4},
    {{0x52, 0x00, 0xFF, 0xF0}, 4},
    {{0x7A, 0x00, 0}, 14},
    {{0x7A, 0x00, 255}, 14 + 6 * 255},
};

TEST(RecordTable, RecognisesEachOpcodeWithItsSize) {
  for (const auto& c : kRecords) {
    const auto window = Window(c.head);
    const RecordSpec* row = FindRecord(window.data());
    ASSERT_NE(row, nullptr) << std::hex << int{window[0]};
    EXPECT_EQ(row->opcode, window[0]);
    EXPECT_EQ(RecordSize(*row, window.data()), c.size) << std::hex << int{window[0]};
  }
}

TEST(RecordTable, RefusesWordsThatStartNoRecord) {
  const std::initializer_list<int> heads[] = {
      {0x2A, 0x01},  // the high byte of the opcode word is not zero
      {0x1A, 0xFF},
      {0x00, 0x00},
      {0x07, 0x00},
      {0xFF, 0x00},
      {0x48, 0x00, 0xFE},  // guard byte 2 must be 0xFF
      {0x48, 0x00, 0x00, 0xFF},
      {0x50, 0x00, 0xF0, 0x00},  // guard byte 3 must be 0xF0; byte 2 is not the guard
      {0x51, 0x00, 0x00, 0xF1},
      {0x52, 0x00},
  };
  for (const auto& head : heads) {
    const auto window = Window(head);
    EXPECT_EQ(FindRecord(window.data()), nullptr)
        << std::hex << int{window[0]} << " " << int{window[1]};
  }
}

// No opcode but the format's own starts a record, even with both guard bytes in place.
TEST(RecordTable, RecognisesNoOtherOpcode) {
  std::set<int> known;
  for (const auto& c : kRecords) known.insert(*c.head.begin());
  for (int opcode = 0; opcode < 256; ++opcode) {
    const auto window = Window({opcode, 0x00, 0xFF, 0xF0});
    EXPECT_EQ(FindRecord(window.data()) != nullptr, known.contains(opcode)) << std::hex << opcode;
  }
}

}  // namespace
}  // namespace quelmor
