// The colour of a layer, as the page's view draws it: the golden-ratio walk of hues, at
// saturation 0.7 and lightness 0.55, by the layer's place in the order of first entities. The
// values are linear (those the view hands to the renderer, which encodes them as sRGB), as
// glTF's base colour and a 3D tool's material colour take them.
#ifndef QUELMOR_MESH_LAYER_COLOUR_H_
#define QUELMOR_MESH_LAYER_COLOUR_H_

#include <cstdint>

namespace quelmor {

struct LayerRgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// The hue of the layer at `index`, from 0 to 1: the page's (index * 0.618034) % 1, modulo 1.
double LayerHue(std::uint32_t index);

// The colour of the layer at `index` (0 for the first).
LayerRgb LayerColour(std::uint32_t index);

}  // namespace quelmor

#endif  // QUELMOR_MESH_LAYER_COLOUR_H_
