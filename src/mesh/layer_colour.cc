#include "mesh/layer_colour.h"

#include <cmath>

#include "base/plain_text.h"

namespace quelmor {

namespace {

// The steps of the page's HSL conversion, one for one in double, so that both give the same
// bits.
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * 6 * (2.0 / 3 - t);
  return p;
}

double Modulo(double value, double by) {
  return std::fmod(std::fmod(value, by) + by, by);
}

}  // namespace

// The hue of the layer at `index`: the page's (index * 0.618034) % 1, taken modulo 1 again.
// For a value of at least 0, fmod(value, 1) is value - floor(value) exactly (the fraction of a
// double is a double, and so is the difference), without fmod's steps, which took some 3 % of
// the dense benchmark's GLB instructions. The plain build keeps fmod.
double LayerHue(std::uint32_t index) {
  const double turns = index * 0.618034;
  if (kPlainText) return Modulo(std::fmod(turns, 1), 1);
  const double fraction = turns - std::floor(turns);
  const double again = fraction + 1;
  return again - std::floor(again);
}

LayerRgb LayerColour(std::uint32_t index) {
  const double hue = LayerHue(index);
  constexpr double kSaturation = 0.7;
  constexpr double kLightness = 0.55;
  const double p = kLightness <= 0.5 ? kLightness * (1 + kSaturation)
                                     : kLightness + kSaturation - (kLightness * kSaturation);
  const double q = (2 * kLightness) - p;
  return {HueToRgb(q, p, hue + 1.0 / 3), HueToRgb(q, p, hue), HueToRgb(q, p, hue - 1.0 / 3)};
}

}  // namespace quelmor
