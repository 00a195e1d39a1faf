#include "render/frame/PostEffectSceneSettings.h"

PostEffectSceneHooks& GetPostEffectSceneHooks()
{
    static PostEffectSceneHooks sHooks;
    return sHooks;
}

void ReadPostEffectSceneSettings(Scene* scene, PostEffectSceneSettings& out)
{
    out = PostEffectSceneSettings{};
    if (scene == nullptr)
        return;
    if (auto fn = GetPostEffectSceneHooks().readSettings.Get())
        fn(*scene, out);
}
