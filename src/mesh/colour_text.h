// The text of the layers' colours, for the MTL's and the GLB's materials. Of a colour's three
// channels, one always lies on the upper plateau of the hue's curve and one on the lower (the
// channels' hues are a third of the circle apart, and each plateau spans a third of it), so two of
// every three numbers are one of two values, the first layer's green and red: their shortest
// decimals, most of the materials' cost, are made once. A value equal to one of them has its text
// whatever channel it came from. The plain build (QUELMOR_PLAIN_TEXT) writes every number.
#ifndef QUELMOR_MESH_COLOUR_TEXT_H_
#define QUELMOR_MESH_COLOUR_TEXT_H_

#include <array>
#include <cstddef>
#include <cstring>

#include "base/plain_text.h"
#include "mesh/layer_colour.h"
#include "mesh/mesh_text.h"

namespace quelmor {

struct ColourTexts {
  struct Known {
    double value = 0;
    std::array<char, kMostNumber> text{};
    std::size_t length = 0;
  };
  std::array<Known, 2> known{};
};

inline ColourTexts MakeColourTexts() {
  const LayerRgb first = LayerColour(0);
  ColourTexts texts;
  texts.known[0].value = first.g;  // the lower plateau
  texts.known[1].value = first.r;  // the upper
  for (ColourTexts::Known& known : texts.known) {
    known.length =
        static_cast<std::size_t>(FormatNumber(known.text.data(), known.value) - known.text.data());
  }
  return texts;
}

// A channel at `out`, with kMostNumber bytes of room.
inline char* FormatChannel(char* out, double value, const ColourTexts& texts) {
  if (!kPlainText) {
    for (const ColourTexts::Known& known : texts.known) {
      // Neither is zero, whose two signs compare equal.
      if (value == known.value) {
        std::memcpy(out, known.text.data(), kMostNumber);
        return out + known.length;
      }
    }
  }
  return FormatNumber(out, value);
}

}  // namespace quelmor

#endif  // QUELMOR_MESH_COLOUR_TEXT_H_
