#include "mesh/layer_table.h"

#include "base/plain_text.h"

namespace quelmor {

namespace {

inline constexpr std::size_t kFirstSlots = 64;

std::size_t Hash(std::int64_t name) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(name) * 0x9E3779B97F4A7C15U) >> 32);
}

void Place(LayerList<LayerSlot>& slots, const LayerSlot& slot) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = Hash(slot.name) & mask;
  while (slots[at].index != 0) at = (at + 1) & mask;
  slots[at] = slot;
}

// At most one slot in two used: a new name, the common case, mostly meets a free slot at once.
void Grow(LayerTable& table) {
  LayerList<LayerSlot> old(table.slots.empty() ? kFirstSlots : 2 * table.slots.size(), LayerSlot{},
                           table.slots.get_allocator());
  old.swap(table.slots);
  for (const LayerSlot& slot : old) {
    if (slot.index != 0) Place(table.slots, slot);
  }
}

}  // namespace

std::uint32_t FindOrAddLayer(LayerTable& table, std::int64_t name, std::uint32_t next,
                             bool* added) {
  // Not `if constexpr`: the fast path stays compiled, and checked, in the plain build too.
  if (kPlainText) {
    const auto [found, is_new] = table.plain.try_emplace(name, next);
    *added = is_new;
    return found->second;
  }
  if (2 * (std::size_t{table.count} + 1) > table.slots.size()) Grow(table);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
    LayerSlot& slot = table.slots[at];
    if (slot.index == 0) {
      slot = {.name = name, .index = next + 1};
      ++table.count;
      *added = true;
      return next;
    }
    if (slot.name == name) {
      *added = false;
      return slot.index - 1;
    }
  }
}

}  // namespace quelmor
