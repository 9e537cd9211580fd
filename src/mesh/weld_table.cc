#include "mesh/weld_table.h"

#include <cstddef>
#include <cstring>

namespace quelmor {

namespace {

inline constexpr std::size_t kFirstSlots = 16;

std::uint32_t Bits(float value) {
  // -0 + 0 is +0: one key for both zeros. (Not std::bit_cast, which the WebAssembly build's
  // library lacks.)
  const float positive = value + 0.0F;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &positive, sizeof bits);
  return bits;
}

std::size_t Hash(const EntityPoint& point) {
  std::uint64_t h = Bits(point.x);
  h = h * 0x9E3779B97F4A7C15U ^ Bits(point.y);
  h = h * 0x9E3779B97F4A7C15U ^ Bits(point.z);
  h *= 0x9E3779B97F4A7C15U;
  return static_cast<std::size_t>(h >> 32);
}

bool SameBits(const EntityPoint& a, const EntityPoint& b) {
  std::uint64_t a_xy = 0;
  std::uint64_t b_xy = 0;
  std::memcpy(&a_xy, &a, 8);  // x and y
  std::memcpy(&b_xy, &b, 8);
  return ((a_xy ^ b_xy) | (Bits(a.z) ^ Bits(b.z))) == 0;
}

void Place(std::vector<std::uint32_t>& slots, const std::vector<EntityPoint>& positions,
           std::uint32_t index) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = Hash(positions[index]) & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  slots[at] = index + 1;
}

void Grow(WeldTable& table, const std::vector<EntityPoint>& positions) {
  const std::size_t size = table.slots.empty() ? kFirstSlots : 2 * table.slots.size();
  table.slots.assign(size, 0);
  for (std::uint32_t index = 0; index < positions.size(); ++index) {
    Place(table.slots, positions, index);
  }
}

}  // namespace

std::uint32_t Weld(WeldTable& table, std::vector<EntityPoint>& positions,
                   const EntityPoint& point) {
  // Stored with positive zeros, so that equal points have equal bits: one comparison of them
  // in place of three of floats, whose outcomes the processor cannot guess.
  const EntityPoint key{point.x + 0.0F, point.y + 0.0F, point.z + 0.0F};
  // At most three slots in four used: probes stay short, and the table costs 5 to 11 bytes a
  // position.
  if (4 * (positions.size() + 1) > 3 * table.slots.size()) Grow(table, positions);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = table.slots[at];
    if (slot == 0) {
      const auto index = static_cast<std::uint32_t>(positions.size());
      positions.push_back(key);
      table.slots[at] = index + 1;
      return index;
    }
    if (SameBits(positions[slot - 1], key)) return slot - 1;
  }
}

}  // namespace quelmor
