// The entities a drawing received, by kind and, when asked, by layer: counted through the
// conversion's entity observer.
#ifndef QUELMOR_BATCH_ENTITY_COUNTS_H_
#define QUELMOR_BATCH_ENTITY_COUNTS_H_

#include <array>
#include <cstdint>
#include <map>

#include "dxf/dxf_writer.h"

namespace quelmor {

// Indexed by EntityKind.
using KindCounts = std::array<std::uint64_t, 3>;

struct EntityCounts {
  KindCounts byKind{};
  bool countLayers = false;  // the layers only when a report wants them
  std::map<std::int64_t, KindCounts> byLayer;
};

inline std::size_t KindIndex(EntityKind kind) {
  return static_cast<std::size_t>(kind);
}

inline EntityObserver CountingObserver(EntityCounts& counts) {
  return EntityObserver{.context = &counts,
                        .entity = [](void* context, EntityKind kind, std::int64_t layer,
                                     const EntityPoint*, std::size_t) {
                          auto& into = *static_cast<EntityCounts*>(context);
                          ++into.byKind[KindIndex(kind)];
                          if (into.countLayers) ++into.byLayer[layer][KindIndex(kind)];
                        }};
}

}  // namespace quelmor

#endif  // QUELMOR_BATCH_ENTITY_COUNTS_H_
