#include "resources/preload/PreloadPackageClock.h"

#include "resources/ObjCacheMgr.h"

#include <atomic>

namespace
{
std::atomic<BottomSceneClockHook> gBottomSceneClock{nullptr};
} // namespace

PreloadClock CacheClock()
{
    PreloadClock clock;
    if (const ObjCacheMgr* cache = ObjCacheMgr::Get())
    {
        clock.mClockId = cache->GetClockId();
        clock.mTime = cache->GetPublishedCacheTime();
    }
    return clock;
}

void SetBottomSceneClockHook(BottomSceneClockHook hook)
{
    gBottomSceneClock.store(hook, std::memory_order_release);
}

PreloadClock SceneOrCacheClock()
{
    PreloadClock scene;
    BottomSceneClockHook hook = gBottomSceneClock.load(std::memory_order_acquire);
    if (hook != nullptr && hook(&scene) && scene.mClockId != 0)
        return scene;
    return CacheClock();
}
