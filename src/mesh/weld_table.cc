#include "mesh/weld_table.h"

#include <bit>
#include <cstring>

#include "base/plain_text.h"

namespace quelmor {

namespace {

inline constexpr std::size_t kFirstSlots = 32;

WeldKey KeyOf(const EntityPoint& point) {
  // -0 + 0 is +0: one key for both zeros.
  const std::uint64_t x = std::bit_cast<std::uint32_t>(point.x + 0.0F);
  const std::uint64_t y = std::bit_cast<std::uint32_t>(point.y + 0.0F);
  return {.xy = x | y << 32, .z = std::bit_cast<std::uint32_t>(point.z + 0.0F)};
}

EntityPoint PointOf(const WeldKey& key) {
  return {std::bit_cast<float>(static_cast<std::uint32_t>(key.xy)),
          std::bit_cast<float>(static_cast<std::uint32_t>(key.xy >> 32)),
          std::bit_cast<float>(key.z)};
}

WeldKey StoredKey(const EntityPoint& stored) {
  WeldKey key;
  std::memcpy(&key.xy, &stored, 8);  // stored with positive zeros: its bits are its key
  std::memcpy(&key.z, &stored.z, 4);
  return key;
}

// The two halves multiplied by odd constants and added, the top bits of the sum taken (the
// multiply-shift hashing of Dietzfelbinger et al.): two multiplications side by side instead of
// three in a chain, and the coordinates' low bits, all zero for whole numbers, cost nothing.
std::size_t Hash(const WeldKey& key, int shift) {
  const std::uint64_t h = key.xy * 0x9E3779B97F4A7C15U + std::uint64_t{key.z} * 0xC2B2AE3D27D4EB4FU;
  return static_cast<std::size_t>(h >> shift);
}

struct Shape {
  std::size_t mask;
  int shift;
};

Shape ShapeOf(const std::vector<std::uint32_t>& slots) {
  return {slots.size() - 1, 64 - std::countr_zero(slots.size())};
}

// Rehashes every position into a table twice the size, made outside the look-up, which the
// compiler then keeps short.
[[gnu::noinline]] void Grow(WeldTable& table, const std::vector<EntityPoint>& positions) {
  const std::size_t size = table.slots.empty() ? kFirstSlots : 2 * table.slots.size();
  table.slots.assign(size, 0);
  const Shape shape = ShapeOf(table.slots);
  for (std::uint32_t index = 0; index < positions.size(); ++index) {
    std::size_t at = Hash(StoredKey(positions[index]), shape.shift);
    while (table.slots[at] != 0) at = (at + 1) & shape.mask;
    table.slots[at] = index + 1;
  }
}

std::uint32_t PlainWeld(WeldTable& table, std::vector<EntityPoint>& positions,
                        const WeldKey& key) {
  if (table.plain == nullptr) table.plain = std::make_unique<PlainWeldMap>();
  const auto [found, added] =
      table.plain->try_emplace(key, static_cast<std::uint32_t>(positions.size()));
  if (added) positions.push_back(PointOf(key));
  return found->second;
}

}  // namespace

std::uint32_t Weld(WeldTable& table, std::vector<EntityPoint>& positions,
                   const EntityPoint& point) {
  // Stored with positive zeros, so that equal points have equal bits: one comparison of them
  // in place of three of floats, whose outcomes the processor cannot guess.
  const WeldKey key = KeyOf(point);
  // Not `if constexpr`: the fast path stays compiled, and checked, in the plain build too.
  if (kPlainText) return PlainWeld(table, positions, key);
  const auto count = static_cast<std::uint32_t>(positions.size());
  // At most one slot in two used: a position met for the first time, a third of all look-ups on
  // the dense benchmark, mostly finds a free slot at once.
  if (2 * (std::size_t{count} + 1) > table.slots.size()) Grow(table, positions);
  const Shape shape = ShapeOf(table.slots);
  std::uint32_t* slots = table.slots.data();
  for (std::size_t at = Hash(key, shape.shift);; at = (at + 1) & shape.mask) {
    const std::uint32_t slot = slots[at];
    if (slot == 0) {
      positions.push_back(PointOf(key));
      slots[at] = count + 1;
      return count;
    }
    if (StoredKey(positions[slot - 1]) == key) return slot - 1;
  }
}

}  // namespace quelmor
