#include "bench/workload.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/record_table.h"
#include "model_builder.h"
#include "seeded_random.h"

namespace quelmor::bench {

namespace {

constexpr auto kFirstRecordOffset =
    static_cast<std::uint64_t>(test::ModelBuilder::kFirstRecordOffset);

consteval std::array<bool, 256> OpcodeBytes() {
  std::array<bool, 256> is_opcode = {};
  for (const RecordSpec& row : kRecordTable) is_opcode[row.opcode] = true;
  return is_opcode;
}
constexpr std::array<bool, 256> kIsOpcode = OpcodeBytes();

struct Generator {
  Generator(std::uint64_t seed, WorkloadOutput out) : random(seed), output(out) {}

  test::SeededRandom random;
  WorkloadOutput output;
  std::uint64_t left = 0;           // bytes still to write
  std::vector<std::uint8_t> piece;  // a group of records or a stretch, written when it fits
  std::vector<std::uint8_t> pending;
  std::uint8_t previous = 0;  // the last byte put into `piece`
  std::uint32_t points = 1;   // entries of the latest vertex list
};

constexpr std::size_t kOutputChunk = 1 << 20;

void Flush(Generator& g) {
  if (!g.pending.empty()) g.output.write(g.output.context, g.pending.data(), g.pending.size());
  g.pending.clear();
}

void Emit(Generator& g, const std::uint8_t* data, std::size_t size) {
  g.pending.insert(g.pending.end(), data, data + size);
  g.left -= size;
  if (g.pending.size() >= kOutputChunk) Flush(g);
}

void Put(Generator& g, std::uint8_t byte) {
  g.piece.push_back(byte);
  g.previous = byte;
}

// The unread bytes of the records: random ones.
struct RandomFiller {
  test::SeededRandom& random;
  std::uint8_t operator()() { return random.Byte(); }
};

// Ends a record appended to the piece by the encoder.
void Appended(Generator& g) {
  g.previous = g.piece.back();
}

// A byte that starts no record: an opcode byte is never followed by 0x00 here.
void PutUnrecognisable(Generator& g, std::uint8_t byte) {
  if (byte == 0x00 && kIsOpcode[g.previous])
    byte = static_cast<std::uint8_t>(g.random.Between<std::uint32_t>(1, 255));
  Put(g, byte);
}

std::int32_t Coordinate(test::SeededRandom& random) {
  switch (random.Below(8)) {
    case 0:
      return 0;
    case 1:
      return static_cast<std::int32_t>(random.Below(65536)) - 32768;
    default:
      return static_cast<std::int32_t>(random.Below(2001)) - 1000;
  }
}

void PutVertexList(Generator& g) {
  const bool wide = !g.random.OneIn(8);  // 0x29 entries are 12 bytes, 0x1A entries 6
  const std::uint32_t count = g.random.Between<std::uint32_t>(8, 64);
  const std::uint8_t opcode = wide ? 0x29 : 0x1A;
  RandomFiller filler{g.random};
  test::AppendVertexListHead(g.piece, opcode, count, filler);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t a = Coordinate(g.random);
    const std::int32_t b = Coordinate(g.random);
    const std::int32_t c = Coordinate(g.random);
    test::AppendVertexEntry(g.piece, opcode, {a, b, c}, filler);
  }
  Appended(g);
  g.points = count;
}

std::uint8_t Slot(Generator& g) {
  if (g.random.OneIn(64)) return 0;
  return static_cast<std::uint8_t>(g.random.Between<std::uint32_t>(1, g.points));
}

void PutFace(Generator& g) {
  const std::uint32_t pick = g.random.Below(10);
  const std::uint8_t opcode = pick < 6 ? 0x2A : pick < 9 ? 0x3E : 0x7A;
  const std::uint32_t shape = g.random.Below(20);
  const std::uint32_t corners = shape < 9    ? 3
                                : shape < 18 ? 4
                                             : g.random.Between<std::uint32_t>(5, 8);
  RandomFiller filler{g.random};
  test::AppendFaceHead(g.piece, opcode, corners, filler);
  for (std::uint32_t i = 0; i < corners; ++i) {
    const std::uint8_t slot = Slot(g);
    test::AppendFaceCorner(g.piece, opcode, slot, filler);
  }
  Appended(g);
}

void PutPenPath(Generator& g) {
  RandomFiller filler{g.random};
  const std::uint8_t start = Slot(g);
  test::AppendPen(g.piece, 0x0F, start, filler);
  const std::uint32_t lines = g.random.Between<std::uint32_t>(1, 6);
  for (std::uint32_t i = 0; i < lines; ++i) {
    const std::uint8_t end = Slot(g);
    test::AppendPen(g.piece, 0x10, end, filler);
  }
  Appended(g);
}

void PutViewEffect(Generator& g) {
  static constexpr std::uint8_t kCodes[] = {0x52, 0x5A, 0x54, 0x62, 0x6C, 0x74, 0x6E,
                                            0x7C, 0x5C, 0x5E, 0x76, 0x78, 0x53};
  const std::uint8_t code = kCodes[g.random.Below(std::size(kCodes))];
  const bool is24 = g.random.OneIn(2);
  RandomFiller filler{g.random};
  test::AppendViewEffect(g.piece, is24 ? 0x24 : 0x39, code, filler);
  Appended(g);
}

// Records the scan steps over, and the marker.
void PutOther(Generator& g) {
  static constexpr std::uint8_t kOpcodes[] = {0x0D, 0x18, 0x48, 0x50, 0x43};
  const std::uint8_t opcode = kOpcodes[g.random.Below(std::size(kOpcodes))];
  RandomFiller filler{g.random};
  if (opcode == 0x0D) {
    const std::uint8_t marker[] = {0x0D, 0x00, 0x00, 0x80};  // the marker that is traced
    g.piece.insert(g.piece.end(), std::begin(marker), std::end(marker));
  } else {
    test::AppendFixedRecord(g.piece, opcode, filler);
  }
  Appended(g);
}

// One object part: a vertex list and the records that draw from it.
void PutRecordGroup(Generator& g, std::uint32_t most_items) {
  if (g.random.OneIn(4)) PutViewEffect(g);
  PutVertexList(g);
  if (g.random.OneIn(4)) PutViewEffect(g);
  const std::uint32_t items = g.random.Between<std::uint32_t>(1, most_items);
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint32_t pick = g.random.Below(20);
    if (pick < 15) {
      PutFace(g);
    } else if (pick < 18) {
      PutPenPath(g);
    } else {
      PutOther(g);
    }
  }
}

void PutGarbage(Generator& g, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) PutUnrecognisable(g, g.random.Byte());
}

// Image-like bytes: runs of zeros between runs of varying values.
void PutTexture(Generator& g, std::uint32_t length) {
  std::uint32_t i = 0;
  while (i < length) {
    const std::uint32_t run = std::min(length - i, g.random.Between<std::uint32_t>(1, 48));
    const bool zeros = g.random.OneIn(3);
    const std::uint8_t base = g.random.Byte();
    for (std::uint32_t k = 0; k < run; ++k) {
      PutUnrecognisable(g, zeros ? 0x00 : static_cast<std::uint8_t>(base + g.random.Below(16)));
    }
    i += run;
  }
}

// Writes the piece if it fits in what is left; false when it does not.
bool EmitPiece(Generator& g) {
  const bool fits = g.piece.size() <= g.left;
  if (fits) {
    Emit(g, g.piece.data(), g.piece.size());
  } else if (!g.pending.empty()) {
    g.previous = g.pending.back();  // what the next byte really follows
  }
  g.piece.clear();
  return fits;
}

}  // namespace

std::optional<WorkloadKind> ParseWorkloadKind(std::string_view name) {
  if (name == "dense") return WorkloadKind::kDense;
  if (name == "garbage") return WorkloadKind::kGarbage;
  if (name == "mixed") return WorkloadKind::kMixed;
  return std::nullopt;
}

const char* WorkloadKindName(WorkloadKind kind) {
  switch (kind) {
    case WorkloadKind::kDense:
      return "dense";
    case WorkloadKind::kGarbage:
      return "garbage";
    case WorkloadKind::kMixed:
      return "mixed";
  }
  return "?";
}

void GenerateWorkload(WorkloadKind kind, std::uint64_t size, std::uint64_t seed,
                      WorkloadOutput output) {
  Generator g(seed, output);
  g.left = size;
  g.pending.reserve(kOutputChunk + 4096);

  // Bytes the scan never looks at as a record.
  const std::uint64_t prefix = std::min(size, kFirstRecordOffset);
  for (std::uint64_t i = 0; i < prefix; ++i) Put(g, static_cast<std::uint8_t>(i * 7));
  EmitPiece(g);

  for (;;) {
    switch (kind) {
      case WorkloadKind::kDense:
        PutRecordGroup(g, 40);
        break;
      case WorkloadKind::kGarbage:
        PutGarbage(g, g.random.Between<std::uint32_t>(16 * 1024, 128 * 1024));
        PutRecordGroup(g, 3);
        break;
      case WorkloadKind::kMixed:
        for (std::uint32_t parts = g.random.Between<std::uint32_t>(1, 6); parts > 0; --parts) {
          PutRecordGroup(g, 40);
        }
        PutTexture(g, g.random.Between<std::uint32_t>(512, 4 * 1024));
        break;
    }
    if (!EmitPiece(g)) break;
  }

  // The rest: skip-only 0x22 records in a dense file, unrecognisable bytes otherwise.
  while (g.left > 0) {
    if (kind == WorkloadKind::kDense) {
      Put(g, 0x22);
      if (g.left > 1) Put(g, 0x00);
    } else {
      PutUnrecognisable(g, g.random.Byte());
    }
    EmitPiece(g);
  }
  Flush(g);
}

}  // namespace quelmor::bench
