#include "conversion_invariants.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "memory_io.h"
#include "model/convert_model.h"

namespace quelmor::test {
namespace {

// The model's bytes as the scan sees them: zero past the end of the file.
struct Model {
  std::span<const std::uint8_t> bytes;
  std::uint8_t At(std::int64_t offset) const {
    return offset >= 0 && static_cast<std::uint64_t>(offset) < bytes.size()
               ? bytes[static_cast<std::size_t>(offset)]
               : 0;
  }
  std::int64_t Size() const { return static_cast<std::int64_t>(bytes.size()); }
};

// What the scan must produce, worked out from the bytes alone, apart from the converter's code:
// which records are decoded where, which positions are reported, and the kind and layer of
// every entity (coordinates are checked by their form only).
struct TraceItem {
  std::int64_t position = 0;
  std::uint8_t opcode = 0;
  bool operator==(const TraceItem&) const = default;
};
struct ConsoleItem {
  bool fanValue = false;      // "\n%f" of a 0x7A fan, else an unrecognised position
  std::int64_t position = 0;  // unrecognised position, with the byte after it
  std::uint8_t byte = 0;
  bool operator==(const ConsoleItem&) const = default;
};
struct EntityItem {
  std::string_view kind;  // LINE, 3DFACE or POLYLINE (with its VERTEX entities and SEQEND)
  std::int64_t layer = 0;
  int vertices = 0;  // POLYLINE only
  bool operator==(const EntityItem&) const = default;
};
struct Expected {
  std::vector<TraceItem> trace;
  std::vector<ConsoleItem> console;
  std::vector<EntityItem> entities;
};

struct Row {
  std::uint8_t opcode;
  int guardIndex;  // 0: no guard
  std::uint8_t guardValue;
  std::int64_t sizeBase;
  std::int64_t sizeStride;
  int countIndex;
};

// The record kinds as the file format defines them, in their order of testing.
constexpr std::array<Row, 21> kRows = {{
    {0x2A, 0, 0, 14, 2, 2},   {0x1A, 0, 0, 6, 6, 4},     {0x0D, 0, 0, 4, 0, 0},
    {0x0F, 0, 0, 4, 0, 0},    {0x10, 0, 0, 4, 0, 0},     {0x18, 0, 0, 24, 0, 0},
    {0x22, 0, 0, 2, 0, 0},    {0x23, 0, 0, 4, 0, 0},     {0x24, 0, 0, 10, 0, 0},
    {0x25, 0, 0, 14, 0, 0},   {0x29, 0, 0, 6, 12, 4},    {0x38, 0, 0, 2, 0, 0},
    {0x39, 0, 0, 8, 0, 0},    {0x3E, 0, 0, 14, 2, 2},    {0x43, 0, 0, 26, 0, 0},
    {0x46, 0, 0, 22, 0, 0},   {0x48, 2, 0xFF, 28, 0, 0}, {0x50, 3, 0xF0, 4, 0, 0},
    {0x51, 3, 0xF0, 4, 0, 0}, {0x52, 3, 0xF0, 4, 0, 0},  {0x7A, 0, 0, 14, 6, 2},
}};

Expected Simulate(const Model& m) {
  Expected e;
  std::int64_t layer = 0;
  std::int64_t p = kScanStart;
  while (p < m.Size()) {
    // The window holds fewer than the two bytes of an opcode word: nothing is reported.
    if (m.Size() - (p + 1) < 2) {
      p += 1;
      continue;
    }
    auto w = [&](int i) { return m.At(p + 1 + i); };
    const Row* row = nullptr;
    for (const Row& r : kRows) {
      if (w(0) == r.opcode && w(1) == 0 && (r.guardIndex == 0 || w(r.guardIndex) == r.guardValue)) {
        row = &r;
        break;
      }
    }
    if (row == nullptr) {
      e.console.push_back({.position = p, .byte = w(0)});
      p += 1;
      continue;
    }
    const int count = w(row->countIndex);
    auto faces = [&](int n) {
      for (int i = 0; i < n; ++i) e.entities.push_back({"3DFACE", layer, 0});
    };
    switch (row->opcode) {
      case 0x1A:
      case 0x29:
        layer = p;
        e.trace.push_back({p, row->opcode});
        break;
      case 0x0D:
        if (w(2) == 0x00 && w(3) == 0x80) e.trace.push_back({p, row->opcode});
        break;
      case 0x0F:
        e.trace.push_back({p, row->opcode});
        break;
      case 0x10:
        e.entities.push_back({"LINE", layer, 0});
        e.trace.push_back({p, row->opcode});
        break;
      case 0x24:
        switch (w(4)) {
          case 0x52:
          case 0x6C:
            layer = 500;
            break;
          case 0x5A:
          case 0x74:
            layer = 501;
            break;
          case 0x54:
          case 0x6E:
            layer = 502;
            break;
          case 0x62:
          case 0x7C:
            layer = 503;
            break;
          default:
            break;
        }
        e.trace.push_back({p, row->opcode});
        break;
      case 0x39:
        if (w(8) == 0x29 && (w(4) == 0x5C || w(4) == 0x76)) layer = 502;
        if (w(8) == 0x29 && (w(4) == 0x5E || w(4) == 0x78)) layer = 503;
        e.trace.push_back({p, row->opcode});
        break;
      case 0x2A:
      case 0x7A:
        if (count == 3 || count == 4) faces(1);
        if (count >= 5) {
          faces(1);
          for (int j = 3; j < count; ++j) {
            faces(1);
            if (row->opcode == 0x7A) e.console.push_back({.fanValue = true});
          }
        }
        e.trace.push_back({p, row->opcode});
        break;
      case 0x3E:
        if (count == 3) faces(1);
        if (count == 4) faces(2);
        if (count >= 5) e.entities.push_back({"POLYLINE", layer, count});
        e.trace.push_back({p, row->opcode});
        break;
      default:  // stepped over
        break;
    }
    p += row->sizeBase + row->sizeStride * count;
  }
  return e;
}

// A reader over text that reports the first thing it does not expect.
struct Cursor {
  explicit Cursor(std::string_view t) : text(t) {}

  std::string_view text;
  std::size_t at = 0;
  std::string error;

  bool Failed() const { return !error.empty(); }
  bool AtEnd() const { return at >= text.size(); }
  void Fail(const std::string& what) {
    if (error.empty()) error = what + " at byte " + std::to_string(at);
  }
  bool Take(std::string_view expected) {
    if (text.substr(at, expected.size()) == expected) {
      at += expected.size();
      return true;
    }
    return false;
  }
  void Expect(std::string_view expected) {
    if (!Take(expected)) Fail("expected \"" + std::string(expected) + "\"");
  }
  // Digits in `base` with no leading zero (a lone 0 is fine), at most `max` of them.
  std::optional<std::int64_t> Number(int base, std::size_t max = 12) {
    std::size_t end = at;
    auto is_digit = [&](char c) {
      return (c >= '0' && c <= '9') || (base == 16 && c >= 'a' && c <= 'f');
    };
    while (end < text.size() && is_digit(text[end]) && end - at < max) ++end;
    if (end == at || (text[at] == '0' && end - at > 1)) {
      Fail("expected a number");
      return std::nullopt;
    }
    std::int64_t value = 0;
    std::from_chars(text.data() + at, text.data() + end, value, base);
    at = end;
    return value;
  }
  std::optional<std::int64_t> SignedDecimal() {
    const bool negative = Take("-");
    auto value = Number(10);
    if (!value) return std::nullopt;
    if (negative && *value == 0) {
      Fail("-0 is no number");
      return std::nullopt;
    }
    return negative ? -*value : *value;
  }
};

// A coordinate: a whole number in %f form. x and z lie in -32768..32767; y, a negated value,
// in -32767..32768, and only y can be a negative zero.
bool IsCoordinate(std::string_view value, char axis) {
  Cursor c{value};
  const bool negative = c.Take("-");
  const auto whole = c.Number(10, 5);
  if (!whole || !c.Take(".000000") || !c.AtEnd()) return false;
  const std::int64_t v = negative ? -*whole : *whole;
  if (negative && v == 0) return axis == 'y';
  if (axis == 'y') return v >= -32767 && v <= 32768;
  return v >= -32768 && v <= 32767;
}

// The DXF document as group-code and value lines.
struct Groups {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  std::size_t end = 0;  // where the trailer begins
  std::string error;

  void Fail(const std::string& what) {
    if (error.empty()) error = "DXF line " + std::to_string(at + 1) + ": " + what;
  }
  std::optional<std::string_view> Value(std::string_view code) {
    if (!error.empty()) return std::nullopt;
    if (at + 2 > end) {
      Fail("entity cut short");
      return std::nullopt;
    }
    if (lines[at] != code) {
      Fail("group " + std::string(lines[at]) + " where " + std::string(code) + " belongs");
      return std::nullopt;
    }
    at += 2;
    return lines[at - 1];
  }
  void Expect(std::string_view code, std::string_view value) {
    auto v = Value(code);
    if (v && *v != value) Fail("group " + std::string(code) + " holds " + std::string(*v));
  }
  std::int64_t Layer() {
    auto v = Value("8");
    if (!v) return 0;
    Cursor c{*v};
    auto layer = c.SignedDecimal();
    if (!layer || !c.AtEnd()) Fail("layer " + std::string(*v) + " is no number");
    return layer.value_or(0);
  }
  void Point(int digit) {
    static constexpr char kAxes[] = "xyz";
    for (int a = 0; a < 3; ++a) {
      const std::string code = std::to_string((a + 1) * 10 + digit);
      auto v = Value(code);
      if (v && !IsCoordinate(*v, kAxes[a])) {
        Fail("coordinate " + std::string(*v) + " under group " + code);
      }
    }
  }
};

std::string CheckDxf(std::string_view dxf, const Expected& expected) {
  Groups g;
  std::size_t start = 0;
  while (start < dxf.size()) {
    const std::size_t end = dxf.find("\r\n", start);
    if (end == std::string_view::npos) return "DXF text after its last line end";
    const std::string_view line = dxf.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string_view::npos) return "DXF line with a stray CR/LF";
    g.lines.push_back(line);
    start = end + 2;
  }
  static constexpr std::string_view kPrologue[] = {"0", "SECTION", "2", "HEADER",  "0", "ENDSEC",
                                                   "0", "SECTION", "2", "ENTITIES"};
  static constexpr std::string_view kTrailer[] = {"0", "ENDSEC", "0", "EOF"};
  if (g.lines.size() < 14) return "DXF shorter than its frame";
  for (std::size_t i = 0; i < 10; ++i) {
    if (g.lines[i] != kPrologue[i]) return "DXF prologue line " + std::to_string(i + 1);
  }
  g.end = g.lines.size() - 4;
  for (std::size_t i = 0; i < 4; ++i) {
    if (g.lines[g.end + i] != kTrailer[i]) return "DXF trailer line " + std::to_string(i + 1);
  }
  g.at = 10;
  std::size_t entity = 0;
  while (g.at < g.end && g.error.empty()) {
    auto kind = g.Value("0");
    if (!kind) break;
    EntityItem found{.kind = *kind};
    if (*kind == "LINE") {
      found.layer = g.Layer();
      g.Point(0);
      g.Point(1);
    } else if (*kind == "3DFACE") {
      found.layer = g.Layer();
      g.Expect("62", "1");
      for (int d = 0; d < 4; ++d) g.Point(d);
    } else if (*kind == "POLYLINE") {
      found.layer = g.Layer();
      g.Expect("66", "1");
      g.Expect("70", "9");
      while (g.error.empty() && g.at + 2 <= g.end && g.lines[g.at] == "0" &&
             g.lines[g.at + 1] == "VERTEX") {
        g.at += 2;
        if (g.Layer() != found.layer) g.Fail("VERTEX off its POLYLINE's layer");
        g.Point(0);
        ++found.vertices;
      }
      g.Expect("0", "SEQEND");
      g.Expect("8", "0");
    } else {
      g.Fail("unknown entity " + std::string(*kind));
    }
    if (!g.error.empty()) break;
    if (entity >= expected.entities.size()) {
      g.Fail("an entity more than the records make");
    } else if (!(found == expected.entities[entity])) {
      const EntityItem& want = expected.entities[entity];
      g.Fail("entity " + std::to_string(entity) + " is " + std::string(found.kind) + " on " +
             std::to_string(found.layer) + " (" + std::to_string(found.vertices) +
             "), the records make " + std::string(want.kind) + " on " + std::to_string(want.layer) +
             " (" + std::to_string(want.vertices) + ")");
    }
    ++entity;
  }
  if (!g.error.empty()) return g.error;
  if (entity != expected.entities.size()) {
    return "DXF has " + std::to_string(entity) + " entities, the records make " +
           std::to_string(expected.entities.size());
  }
  return "";
}

std::string CheckTrace(std::string_view trace, const Model& m, const Expected& expected) {
  Cursor c{trace};
  std::size_t line = 0;
  std::int64_t previous = -1;
  bool after_move_to = false;
  while (!c.AtEnd() && !c.Failed()) {
    if (after_move_to) {
      c.Expect(";");  // the MoveTo template ends with ";" after its line end
      after_move_to = false;
      if (c.AtEnd()) break;
    }
    const auto position = c.Number(10);
    if (!position) break;
    c.Expect("; ");
    std::uint8_t opcode = 0;
    std::optional<std::int64_t> detail;
    int detail_byte = 0;  // window byte that the detail names
    if (c.Take("OD-80\r\n\r\n")) {
      opcode = 0x0D;
    } else if (c.Take("MoveTo ")) {
      opcode = 0x0F, detail = c.Number(10), detail_byte = 2, c.Expect("\r\n");
      after_move_to = true;
    } else if (c.Take("LineTo ")) {
      opcode = 0x10, detail = c.Number(10), detail_byte = 2, c.Expect("\r\n");
    } else if (c.Take("1a - ")) {
      opcode = 0x1A, detail = c.Number(10), detail_byte = 4, c.Expect(" vertex\r\n");
    } else if (c.Take("29 - ")) {
      opcode = 0x29, detail = c.Number(10), detail_byte = 4, c.Expect(" vertex\r\n");
    } else if (c.Take("Vieweffect24 ")) {
      opcode = 0x24, detail = c.Number(16), detail_byte = 4, c.Expect("\r\n");
    } else if (c.Take("Vieweffect39 ")) {
      opcode = 0x39, detail = c.Number(16), detail_byte = 4, c.Expect("\r\n");
    } else if (c.Take("2a\r\n")) {
      opcode = 0x2A;
    } else if (c.Take("3e - ")) {
      opcode = 0x3E, detail = c.Number(10), detail_byte = 2, c.Expect("\r\n");
    } else if (c.Take("7a\r\n")) {
      opcode = 0x7A;
    } else {
      c.Fail("trace line in no template");
    }
    if (c.Failed()) break;
    if (*position <= previous) c.Fail("trace position not above the one before");
    previous = *position;
    if (detail && *detail != m.At(*position + 1 + detail_byte)) {
      c.Fail("trace detail differs from its record's byte");
    }
    if (line >= expected.trace.size()) {
      c.Fail("a trace line more than the records make");
    } else if (!(TraceItem{*position, opcode} == expected.trace[line])) {
      c.Fail("trace line " + std::to_string(line) + " names " + std::to_string(*position) +
             ", the records decode " + std::to_string(expected.trace[line].position));
    }
    ++line;
  }
  if (!c.Failed() && after_move_to) c.Fail("MoveTo line without the \";\" after it");
  if (c.Failed()) return "trace: " + c.error;
  if (line != expected.trace.size()) {
    return "trace has " + std::to_string(line) + " lines, the records make " +
           std::to_string(expected.trace.size());
  }
  return "";
}

std::string CheckConsole(std::string_view console, const Expected& expected) {
  Cursor c{console};
  std::size_t item = 0;
  std::int64_t previous = -1;
  while (!c.AtEnd() && !c.Failed()) {
    ConsoleItem found;
    if (c.Take("\r\n")) {
      // A fan's z value: "%f" with no line end after it.
      found.fanValue = true;
      const std::size_t start = c.at;
      const std::size_t point = console.find('.', start);
      if (point == std::string_view::npos || point + 7 > console.size() ||
          !IsCoordinate(console.substr(start, point + 7 - start), 'z')) {
        c.Fail("fan value not a coordinate");
        break;
      }
      c.at = point + 7;
    } else {
      const auto position = c.Number(10);
      c.Expect(":");
      const auto byte = c.Number(16, 2);
      c.Expect("\r\n");
      if (c.Failed()) break;
      if (*position <= previous) c.Fail("console position not above the one before");
      previous = *position;
      found.position = *position;
      found.byte = static_cast<std::uint8_t>(*byte);
    }
    if (item >= expected.console.size()) {
      c.Fail("console text more than the records make");
    } else if (!(found == expected.console[item])) {
      c.Fail("console item " + std::to_string(item) + " differs from what the records make");
    }
    ++item;
  }
  if (c.Failed()) return "console: " + c.error;
  if (item != expected.console.size()) {
    return "console has " + std::to_string(item) + " items, the records make " +
           std::to_string(expected.console.size());
  }
  return "";
}

}  // namespace

std::string CheckConversionInvariants(std::span<const std::uint8_t> model,
                                      const ConversionOutputs& outputs) {
  const Model m{model};
  const std::uint64_t total = outputs.dxf.size() + outputs.trace.size() + outputs.console.size();
  if (total > kMaxOutputPerInputByte * (model.size() + 1)) {
    return "output of " + std::to_string(total) + " bytes from " + std::to_string(model.size());
  }
  const Expected expected = Simulate(m);
  std::string error = CheckDxf(outputs.dxf, expected);
  if (error.empty()) error = CheckTrace(outputs.trace, m, expected);
  if (error.empty()) error = CheckConsole(outputs.console, expected);
  return error;
}

namespace {

std::string ConvertOnce(std::span<const std::uint8_t> model, const BufferSizes& buffers) {
  std::string dxf, trace, console;
  MemoryInput input{.data = model.data(), .size = model.size()};
  const ConversionOutcome outcome =
      ConvertModel(MemorySource(input), ConversionSinks{.dxf = StringSink(dxf),
                                                        .trace = StringSink(trace),
                                                        .console = StringSink(console),
                                                        .buffers = buffers});
  if (outcome.dxfFailed || outcome.traceFailed) return "a memory sink reported a failure";
  return CheckConversionInvariants(model, {dxf, trace, console});
}

}  // namespace

std::string ConvertAndCheck(std::span<const std::uint8_t> model, const BufferSizes& buffers) {
  std::string error = ConvertOnce(model, buffers);
  if (!error.empty()) return "as the model file: " + error;
  // The same bytes where the first record is found, one byte after the scan start: a fuzzer's
  // mutations then land on records instead of on the bytes the scan never reads.
  std::vector<std::uint8_t> placed(static_cast<std::size_t>(kScanStart) + 1, 0);
  placed.insert(placed.end(), model.begin(), model.end());
  error = ConvertOnce(placed, buffers);
  if (!error.empty()) return "placed at the scan start: " + error;
  return "";
}

}  // namespace quelmor::test
