#include "mesh/weld_table.h"

namespace quelmor::weld_detail {

namespace {

inline constexpr std::size_t kFirstSlots = 32;

}  // namespace

void Grow(WeldTable& table, const LayerList<EntityPoint>& positions) {
  // A layer that comes back starts its own table with its positions.
  std::size_t size = table.slots.empty() ? kFirstSlots : 2 * table.slots.size();
  while (size < 2 * (positions.size() + 1)) size *= 2;
  table.slots.assign(size, 0);
  table.mask = size - 1;
  table.shift = 64;
  for (std::size_t bits = size; bits > 1; bits /= 2) --table.shift;
  for (std::uint32_t index = 0; index < positions.size(); ++index) {
    std::size_t at = Hash(StoredKey(positions[index]), table.shift);
    while (table.slots[at] != 0) at = (at + 1) & table.mask;
    table.slots[at] = index + 1;
  }
}

std::uint32_t PlainWeld(WeldTable& table, LayerList<EntityPoint>& positions, const WeldKey& key) {
  const auto [found, added] =
      table.plain.try_emplace(key, static_cast<std::uint32_t>(positions.size()));
  if (added) positions.push_back(PointOf(key));
  return found->second;
}

}  // namespace quelmor::weld_detail
