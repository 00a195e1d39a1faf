#include "scene/SceneUniqueIds.h"

#include <atomic>

namespace
{
// A process starts as initialisation leaves it.
std::atomic<int32_t> gSceneUniqueIdCounter{1};
} // namespace

int32_t TakeSceneUniqueId()
{
    return gSceneUniqueIdCounter.fetch_add(1) + 1;
}

void ResetSceneUniqueIds()
{
    gSceneUniqueIdCounter.store(1);
}
