#include "mesh/layer_colour.h"

#include <cmath>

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

LayerLevels LayerColourLevels() {
  constexpr double kSaturation = 0.7;
  constexpr double kLightness = 0.55;
  const double p = kLightness <= 0.5 ? kLightness * (1 + kSaturation)
                                     : kLightness + kSaturation - (kLightness * kSaturation);
  const double q = (2 * kLightness) - p;
  return {.low = q, .high = p};
}

LayerRgb LayerColour(std::uint32_t index) {
  const double hue = Modulo(std::fmod(index * 0.618034, 1), 1);
  const LayerLevels levels = LayerColourLevels();
  const double p = levels.high;
  const double q = levels.low;
  return {HueToRgb(q, p, hue + 1.0 / 3), HueToRgb(q, p, hue), HueToRgb(q, p, hue - 1.0 / 3)};
}

}  // namespace quelmor
