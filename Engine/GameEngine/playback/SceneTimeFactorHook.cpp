#include "playback/SceneTimeFactorHook.h"

#include <atomic>

namespace {
std::atomic<SceneTimeFactorFn> gSceneTimeFactor{nullptr};
} // namespace

void SetSceneTimeFactorHook(SceneTimeFactorFn factor)
{
    gSceneTimeFactor.store(factor, std::memory_order_release);
}

float RunSceneTimeFactor(const Scene* scene)
{
    const SceneTimeFactorFn factor = gSceneTimeFactor.load(std::memory_order_acquire);
    return factor != nullptr ? factor(scene) : 1.0f;
}
