#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert_in_memory.h"
#include "expected_output.h"
#include "model_builder.h"
#include "numbered_slots.h"

namespace quelmor::test {
namespace {

constexpr std::int64_t kLayer = 6000;
const std::int64_t kFacePosition = 6000 + 6 + 12 * 255;

std::string Face(int a, int b, int c, int d) {
  return DxfFace(kLayer, P(a), P(b), P(c), P(d));
}

std::string Fan(const std::vector<int>& k) {
  std::string text;
  for (std::size_t j = 2; j < k.size(); ++j) text += Face(k[0], k[j - 1], k[j], k[0]);
  return text;
}

std::vector<int> Slots(int count, int first = 1) {
  std::vector<int> slots;
  for (int i = 0; i < count; ++i) slots.push_back((first + i) % 256);
  return slots;
}

enum class Kind { k2A, k7A, k3E };

Outputs ConvertFace(Kind kind, const std::vector<int>& slots) {
  ModelBuilder model = WithNumberedSlots(255);
  switch (kind) {
    case Kind::k2A:
      model.FaceList2A(slots, 0x77);
      break;
    case Kind::k7A:
      model.FaceList7A(slots, 0x77);
      break;
    case Kind::k3E:
      model.Face3E(slots, 0x77);
      break;
  }
  return ConvertInMemory(model.bytes());
}

TEST(FaceRecords, EntitiesPerKindAndCornerCount) {
  const std::vector<int> k3 = {1, 2, 3};
  const std::vector<int> k4 = {1, 2, 3, 4};
  const std::vector<int> k5 = {1, 2, 3, 4, 5};
  const struct {
    Kind kind;
    std::vector<int> slots;
    std::string entities;
  } cases[] = {
      {Kind::k2A, {}, ""},
      {Kind::k2A, {1}, ""},
      {Kind::k2A, {1, 2}, ""},
      {Kind::k2A, k3, Face(1, 2, 3, 1)},
      {Kind::k2A, k4, Face(1, 2, 3, 4)},
      {Kind::k2A, k5, Face(1, 2, 3, 1) + Face(1, 3, 4, 1) + Face(1, 4, 5, 1)},
      {Kind::k2A, {0, 1, 2}, Face(0, 1, 2, 0)},
      {Kind::k7A, {1, 2}, ""},
      {Kind::k7A, k3, Face(1, 2, 3, 1)},
      {Kind::k7A, k4, Face(1, 2, 3, 4)},
      {Kind::k7A, k5, Face(1, 2, 3, 1) + Face(1, 3, 4, 1) + Face(1, 4, 5, 1)},
      {Kind::k3E, {}, ""},
      {Kind::k3E, {1, 2}, ""},
      {Kind::k3E, k3, Face(1, 2, 3, 1)},
      {Kind::k3E, {0, 1, 2}, Face(0, 1, 2, 0)},
      {Kind::k3E, k4, Face(1, 2, 3, 1) + Face(1, 3, 4, 1)},
      {Kind::k3E, {0, 5, 6, 7}, Face(0, 5, 6, 0) + Face(0, 6, 7, 0)},
      {Kind::k3E, {3, 0, 4, 5, 6}, DxfPolyline(kLayer, {P(3), P(1), P(4), P(5), P(6)})},
  };
  for (const auto& c : cases) {
    const Outputs out = ConvertFace(c.kind, c.slots);
    EXPECT_EQ(out.dxf, DxfDocument(c.entities))
        << static_cast<int>(c.kind) << " with " << c.slots.size() << " corners";
  }
}

TEST(FaceRecords, LargeCountsAreFansAndPolylinesNeverNegative) {
  for (int count : {0x80, 0xFF}) {
    const std::vector<int> slots = Slots(count, 200);  // wraps through slot 0
    EXPECT_EQ(ConvertFace(Kind::k2A, slots).dxf, DxfDocument(Fan(slots))) << count;
    std::vector<DxfPoint> points;
    for (int s : slots) points.push_back(P(s == 0 ? 1 : s));
    EXPECT_EQ(ConvertFace(Kind::k3E, slots).dxf, DxfDocument(DxfPolyline(kLayer, points))) << count;
  }
}

TEST(FaceRecords, TheFanOf7APrintsTheFirstCornersZAfterEveryFaceButTheFirst) {
  const struct {
    std::vector<int> slots;
    int prints;
  } cases[] = {{{1, 2, 3}, 0}, {{1, 2, 3, 4}, 0}, {{1, 2, 3, 4, 5}, 2}, {Slots(255), 252}};
  for (const auto& c : cases) {
    const Outputs out = ConvertFace(Kind::k7A, c.slots);
    std::string expected;
    for (int i = 0; i < c.prints; ++i) expected += "\r\n100.000000";
    EXPECT_EQ(out.console, expected) << c.slots.size();
  }
  // The first corner at the origin: slot 0's z.
  EXPECT_EQ(ConvertFace(Kind::k7A, {0, 1, 2, 3, 4, 5}).console,
            "\r\n0.000000\r\n0.000000\r\n0.000000");
}

TEST(FaceRecords, TraceLinesAndSizes) {
  // A MoveTo after the face shows where the scan went on.
  const struct {
    Kind kind;
    int count;
    std::string line;
    int size;
  } cases[] = {
      {Kind::k2A, 0, "2a", 14},     {Kind::k2A, 2, "2a", 18},     {Kind::k2A, 5, "2a", 24},
      {Kind::k7A, 1, "7a", 20},     {Kind::k7A, 2, "7a", 26},     {Kind::k7A, 5, "7a", 44},
      {Kind::k3E, 0, "3e - 0", 14}, {Kind::k3E, 1, "3e - 1", 16}, {Kind::k3E, 255, "3e - 255", 524},
  };
  for (const auto& c : cases) {
    ModelBuilder model = WithNumberedSlots(255);
    const std::vector<int> slots = Slots(c.count);
    if (c.kind == Kind::k2A) model.FaceList2A(slots);
    if (c.kind == Kind::k7A) model.FaceList7A(slots);
    if (c.kind == Kind::k3E) model.Face3E(slots);
    model.MoveTo(1);
    const Outputs out = ConvertInMemory(model.bytes());
    const std::string face_line = std::to_string(kFacePosition) + "; " + c.line + "\r\n";
    const std::string move_line = std::to_string(kFacePosition + c.size) + "; MoveTo 1\r\n;";
    EXPECT_EQ(out.trace, "6000; 29 - 255 vertex\r\n" + face_line + move_line) << c.line;
  }
}

TEST(FaceRecords, AShorterFanAfterALongerOneTakesOnlyItsOwnCorners) {
  ModelBuilder model = WithNumberedSlots(255);
  model.FaceList2A(Slots(200, 50));
  model.FaceList2A({7, 8, 9, 10, 11});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf, DxfDocument(Fan(Slots(200, 50)) + Fan({7, 8, 9, 10, 11})));
}

}  // namespace
}  // namespace quelmor::test
