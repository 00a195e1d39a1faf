// The dynamic features a group's key lights give its draws: ENV_KEY_LIGHT for a group a key light
// lights, VAR_SHADOW too once that light's cascades left a shadow target; nothing for other groups,
// for a group out of range, or without key lights.

#include "scene/light/KeyLightDrawFlags.h"

#include "render/effects/EffectFeature.h"
#include "render/effects/EffectFeatureKey.h"
#include "scene/light/SceneLightFrameData.h"

#include <gtest/gtest.h>

namespace key_light_draw_flags_test
{
constexpr uint32_t Dynamic(EffectFeature feature)
{
    return 1u << (FeatureIndex(feature) - kEffectStaticFeatureCount);
}

TEST(KeyLightDrawFlags, AGroupsKeyLightAsksForTheKeyLitProgramAndItsShadowOnceDrawn)
{
    const uint32_t key = Dynamic(EffectFeature::ENV_KEY_LIGHT);
    const uint32_t shadow = Dynamic(EffectFeature::VAR_SHADOW);
    EXPECT_EQ(key, 0x40u) << "ENV_KEY_LIGHT is dynamic feature 6";
    EXPECT_EQ(shadow, 0x8u) << "VAR_SHADOW is dynamic feature 3";
    // Key light 0 lights groups 0 and 2 and has drawn its shadow; key light 1 lights group 2 and 5
    // without one.
    KeyLightShadowRecord keys[2];
    keys[0].mGroupMask = 0x5;
    keys[0].mShadowTarget = 7;
    keys[1].mGroupMask = 0x24;
    SceneLightFrameData data;
    data.mpKeyLights = keys;
    data.mKeyLightCount = 2;
    const struct
    {
        int32_t group;
        uint32_t flags;
    } cases[] = {{0, key | shadow}, {1, 0}, {2, key | shadow}, {5, key}, {-1, 0}, {32, 0}, {40, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyLightDrawFlags(data, c.group), c.flags) << "group " << c.group;

    // A shadow target id of 0 is a target; -1 is none.
    keys[0].mShadowTarget = 0;
    EXPECT_EQ(GetKeyLightDrawFlags(data, 0), key | shadow);
    keys[0].mShadowTarget = -1;
    EXPECT_EQ(GetKeyLightDrawFlags(data, 0), key);

    // No key lights this frame, or the records beyond the count: nothing.
    data.mKeyLightCount = 0;
    EXPECT_EQ(GetKeyLightDrawFlags(data, 2), 0u);
    data.mKeyLightCount = 1;
    EXPECT_EQ(GetKeyLightDrawFlags(data, 5), 0u);
    data.mpKeyLights = nullptr;
    data.mKeyLightCount = 2;
    EXPECT_EQ(GetKeyLightDrawFlags(data, 0), 0u);
}
} // namespace key_light_draw_flags_test
