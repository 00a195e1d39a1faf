// The scene layer's start brackets every scene-open request with an effect cache tick: the hooks the
// open calls advance the cache's tick and open and close its preload window.

#include "render/effects/QXEffectCache.h"
#include "scene/SceneOpenHooks.h"

#include <gtest/gtest.h>

TEST(SceneEffectCacheTickTest, TheOpenHooksTickTheEffectCache)
{
    const SceneOpenEffectCacheHooks& hooks = GetSceneOpenHooks().effectCache;
    ASSERT_NE(hooks.beginEffectCacheTick, nullptr);
    ASSERT_NE(hooks.endEffectCacheTick, nullptr);
    QXEffectCache::Destroy();
    // Without a cache the bracket does nothing.
    hooks.beginEffectCacheTick();
    hooks.endEffectCacheTick();
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    const uint16_t before = QXEffectCache::Get()->GetTick();
    hooks.beginEffectCacheTick();
    EXPECT_TRUE(QXEffectCache::Get()->IsPreloadWindowOpen());
    EXPECT_EQ(QXEffectCache::Get()->GetTick(), before + 1);
    hooks.endEffectCacheTick();
    EXPECT_FALSE(QXEffectCache::Get()->IsPreloadWindowOpen());
    QXEffectCache::Destroy();
}
