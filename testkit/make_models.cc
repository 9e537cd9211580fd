// Writes COUNT random but valid record streams into a directory, the same ones for the same
// seed on every machine: gen-0000.mdl, gen-0001.mdl, ... Beside each model, gen-0000.counts
// tells what its drawing must hold, from the records as they were put in: one line
// "KIND LAYER COUNT" per kind of entity and layer (LINE, 3DFACE, POLYLINE), and one line
// "VERTICES LAYER N" per polyline, in file order.
//
// Every model mixes vertex lists of both kinds, faces of every record kind and corner count,
// pen walks, view effects (chosen layers, unknown codes, 0x39 with and without its look-ahead
// byte), markers, records that are only stepped over, and stretches of bytes that start no
// record. Those stretches hold no 0x00 byte, so no record hides in them and the scan crosses
// them byte by byte until the next record.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model_builder.h"
#include "seeded_random.h"

namespace {

using quelmor::test::ModelBuilder;
using quelmor::test::ModelPoint;
using quelmor::test::SeededRandom;

// What the drawing must hold, kept as the records are put in.
struct Expected {
  std::int64_t layer = 0;
  std::map<std::pair<std::string, std::int64_t>, int> entities;
  std::vector<std::pair<std::int64_t, int>> polylines;  // layer, vertex count

  void Add(const std::string& kind, int count = 1) {
    if (count > 0) entities[{kind, layer}] += count;
  }
};

class ModelMaker {
 public:
  explicit ModelMaker(std::uint64_t seed) : random_(seed) {}

  void Make() {
    const int records = random_.Between(1, 40);
    for (int i = 0; i < records; ++i) {
      endsInGarbage_ = false;
      AddRecord();
    }
    if (random_.OneIn(4)) Garbage();
    // The window past the end of the file reads as zero bytes, so a last byte that is an
    // opcode would start a record there.
    if (endsInGarbage_) model_.Bytes({0xFF});
  }

  const ModelBuilder& model() const { return model_; }
  const Expected& expected() const { return expected_; }

 private:
  std::int32_t Coordinate() {
    switch (random_.Between(0, 9)) {
      case 0:
        return 0;  // a third coordinate of 0 in a 0x1A list gives a y of negative zero
      case 1: {
        static constexpr std::int32_t kExtremes[] = {-32768, 32767, -1, 256, 1};
        return kExtremes[random_.Between(0, 4)];
      }
      default:
        return random_.Between(-600, 600);
    }
  }

  void VertexList() {
    int count = random_.Between(0, 24);
    if (random_.OneIn(15)) count = random_.Between(100, 255);
    std::vector<ModelPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({Coordinate(), Coordinate(), Coordinate()});
    filled_ = std::max(filled_, count);
    expected_.layer = model_.Position();
    if (random_.OneIn(2)) {
      model_.VertexList1A(points);
    } else {
      model_.VertexList29(points, random_.Byte());
    }
  }

  // Mostly slots that a list filled, now and then slot 0 or one that none filled.
  int Slot() {
    if (filled_ == 0 || random_.OneIn(12)) return random_.Between(0, 255);
    return random_.Between(1, filled_);
  }

  int CornerCount() {
    switch (random_.Between(0, 11)) {
      case 0:
        return random_.Between(0, 2);
      case 1:
        return random_.Between(9, 40);
      case 2:
        return random_.OneIn(4) ? 255 : random_.Between(128, 254);
      default:
        return random_.Between(3, 8);
    }
  }

  void Face() {
    const int corners = CornerCount();
    std::vector<int> slots;
    for (int i = 0; i < corners; ++i) slots.push_back(Slot());
    const std::uint8_t filler = random_.Byte();
    switch (random_.Between(0, 2)) {
      case 0:
        model_.FaceList2A(slots, filler);
        FanFaces(corners);
        break;
      case 1:
        model_.FaceList7A(slots, filler);
        FanFaces(corners);
        break;
      default:
        model_.Face3E(slots, filler);
        if (corners == 3 || corners == 4) expected_.Add("3DFACE", corners - 2);
        if (corners >= 5) {
          expected_.Add("POLYLINE");
          expected_.polylines.emplace_back(expected_.layer, corners);
        }
        break;
    }
  }

  // 0x2A and 0x7A: one face for three or four corners, a fan of c - 2 triangles beyond.
  void FanFaces(int corners) {
    if (corners == 3 || corners == 4) expected_.Add("3DFACE");
    if (corners >= 5) expected_.Add("3DFACE", corners - 2);
  }

  void PenWalk() {
    if (random_.OneIn(3)) model_.MoveTo(Slot());
    const int lines = random_.Between(1, 12);
    for (int i = 0; i < lines; ++i) {
      if (random_.OneIn(5)) model_.MoveTo(Slot());
      model_.LineTo(Slot());
      expected_.Add("LINE");
    }
  }

  void ViewEffect24() {
    static constexpr std::pair<int, int> kLayers[] = {{0x52, 500}, {0x5A, 501}, {0x54, 502},
                                                      {0x62, 503}, {0x6C, 500}, {0x74, 501},
                                                      {0x6E, 502}, {0x7C, 503}};
    if (random_.OneIn(4)) {
      int code = random_.Byte();
      for (const auto& [known, layer] : kLayers) {
        if (code == known) expected_.layer = layer;
      }
      model_.ViewEffect24(code);
      return;
    }
    const auto& [code, layer] = kLayers[random_.Between(0, 7)];
    model_.ViewEffect24(code);
    expected_.layer = layer;
  }

  // 0x39 chooses its layer only when the byte after it is 0x29; a 0x29 vertex list right after
  // it names its own layer at once.
  void ViewEffect39() {
    static constexpr std::pair<int, int> kLayers[] = {
        {0x5C, 502}, {0x5E, 503}, {0x76, 502}, {0x78, 503}};
    const bool known = !random_.OneIn(4);
    const auto& [code, layer] = kLayers[random_.Between(0, 3)];
    model_.ViewEffect39(known ? code : 0x52);
    switch (random_.Between(0, 2)) {
      case 0:  // look-ahead 0x29, then a byte that makes it no record
        model_.Bytes({0x29, random_.Between(1, 255)});
        endsInGarbage_ = true;
        if (known) expected_.layer = layer;
        break;
      case 1:
        expected_.layer = model_.Position();
        model_.VertexList29({{Coordinate(), Coordinate(), Coordinate()}});
        filled_ = std::max(filled_, 1);
        break;
      default:
        // Whatever comes next: a record, whose opcode is 0x29 only when it is a list that names
        // its own layer, or bytes that start no record and do not begin with 0x29.
        afterViewEffect39_ = true;
        break;
    }
  }

  void SkipOnly() {
    struct Row {
      int opcode, guardIndex, guardValue, size;
    };
    static constexpr Row kRows[] = {{0x18, -1, 0, 24},  {0x22, -1, 0, 2},    {0x23, -1, 0, 4},
                                    {0x25, -1, 0, 14},  {0x38, -1, 0, 2},    {0x43, -1, 0, 26},
                                    {0x46, -1, 0, 22},  {0x48, 2, 0xFF, 28}, {0x50, 3, 0xF0, 4},
                                    {0x51, 3, 0xF0, 4}, {0x52, 3, 0xF0, 4}};
    const Row& row = kRows[random_.Between(0, 10)];
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(row.opcode), 0x00};
    while (static_cast<int>(bytes.size()) < row.size) bytes.push_back(random_.Byte());
    if (row.guardIndex >= 0)
      bytes[static_cast<std::size_t>(row.guardIndex)] = static_cast<std::uint8_t>(row.guardValue);
    model_.Bytes(bytes);
  }

  void Marker() {
    if (random_.OneIn(2)) {
      model_.Marker0D(0x00, 0x80);
    } else {
      model_.Marker0D(random_.Byte(), random_.Byte());
    }
  }

  // Bytes that start no record, as texture data would; none is 0x00.
  void Garbage() {
    const int count = random_.Between(1, 40);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(random_.Between(1, 255)));
    }
    if (afterViewEffect39_ && bytes[0] == 0x29) bytes[0] = 0x28;
    model_.Bytes(bytes);
    endsInGarbage_ = true;
  }

  void AddRecord() {
    const bool after_view_effect39 = afterViewEffect39_;
    AddAnyRecord();
    if (after_view_effect39) afterViewEffect39_ = false;
  }

  void AddAnyRecord() {
    if (filled_ == 0 && !random_.OneIn(4)) return VertexList();
    const int pick = random_.Between(0, 99);
    if (pick < 14) return VertexList();
    if (pick < 50) return Face();
    if (pick < 64) return PenWalk();
    if (pick < 72) return ViewEffect24();
    if (pick < 78) return ViewEffect39();
    if (pick < 84) return Marker();
    if (pick < 92) return SkipOnly();
    return Garbage();
  }

  SeededRandom random_;
  ModelBuilder model_;
  Expected expected_;
  int filled_ = 0;  // the highest slot that some list filled
  bool afterViewEffect39_ = false;
  bool endsInGarbage_ = false;
};

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string CountsText(const Expected& expected) {
  std::string text;
  for (const auto& [key, count] : expected.entities) {
    text += key.first + " " + std::to_string(key.second) + " " + std::to_string(count) + "\n";
  }
  for (const auto& [layer, vertices] : expected.polylines) {
    text += "VERTICES " + std::to_string(layer) + " " + std::to_string(vertices) + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_models SEED COUNT DIRECTORY\n");
    return 2;
  }
  const std::uint64_t seed = std::stoull(argv[1]);
  const int count = std::stoi(argv[2]);
  const std::string directory = argv[3];
  for (int i = 0; i < count; ++i) {
    ModelMaker maker(seed * 1000003u + static_cast<std::uint64_t>(i));
    maker.Make();
    char name[32];
    std::snprintf(name, sizeof name, "gen-%04d", i);
    const std::string base = directory + "/" + name;
    if (!WriteFile(base + ".mdl", maker.model().str()) ||
        !WriteFile(base + ".counts", CountsText(maker.expected()))) {
      std::fprintf(stderr, "cannot write %s\n", base.c_str());
      return 1;
    }
  }
  return 0;
}
