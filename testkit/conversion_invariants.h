// What must hold for the outputs of any conversion, whatever the model file holds: a complete
// DXF document of well-formed entities, trace lines in their templates at strictly increasing
// positions that really hold their records, console lines that name the bytes they report, and
// output bounded by the input's size. Shared by the fuzz target and the replay of its findings.
#ifndef QUELMOR_TESTKIT_CONVERSION_INVARIANTS_H_
#define QUELMOR_TESTKIT_CONVERSION_INVARIANTS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/convert_model.h"

namespace quelmor::test {

// Output bytes (all three outputs together) allowed per input byte, counted as K × (size + 1).
// The densest record is a 0x2A face list of 255 corners: 524 bytes that write 253 3DFACE
// entities of at most 262 bytes each (a head of 23 bytes plus a layer of up to 11 digits, four
// point groups of 3 × (4 + 15) bytes with coordinates like -32768.000000) and a trace line of at
// most 17: 66,303 bytes, 126.6 per input byte. Everything else writes less per byte (a 0x7A fan
// about 46, a 0x3E polyline about 41, a LINE 41, an unrecognised byte 16). A record that the
// file's end cuts short can write up to one such record's output from fewer bytes, and the
// frame adds 78 bytes; the 6,000 bytes before the scan start, which write nothing, cover both
// many times over, and a file too short to reach the scan writes only the frame.
inline constexpr std::uint64_t kMaxOutputPerInputByte = 128;

struct ConversionOutputs {
  std::string_view dxf;
  std::string_view trace;
  std::string_view console;
};

// The first invariant that the outputs break, described; empty when all hold.
std::string CheckConversionInvariants(std::span<const std::uint8_t> model,
                                      const ConversionOutputs& outputs);

// Converts `model` in memory, and again with its bytes placed where the scan finds its first
// record, and checks every invariant on both runs. Returns the first violation, empty when
// there is none.
std::string ConvertAndCheck(std::span<const std::uint8_t> model, const BufferSizes& buffers = {});

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_CONVERSION_INVARIANTS_H_
