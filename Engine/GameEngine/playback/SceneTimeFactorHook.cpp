#include "playback/SceneTimeFactorHook.h"

#include "core/object/HookSlot.h"

namespace
{
HookSlot<SceneTimeFactorFn> gSceneTimeFactor;
} // namespace

void SetSceneTimeFactorHook(SceneTimeFactorFn factor)
{
    gSceneTimeFactor.Set(factor);
}

float RunSceneTimeFactor(const Scene* scene)
{
    const SceneTimeFactorFn factor = gSceneTimeFactor.Get();
    return factor != nullptr ? factor(scene) : 1.0f;
}
