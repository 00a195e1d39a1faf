// The light variation weight: large objects, the attenuation difference across the sphere, the
// subtended angle, the narrowest span and a light at the object's centre.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/light/LightInstance.h"
#include "scene/light/LightVariationWeight.h"

namespace
{
// A light of no agent at the origin (its cached transform is what it reads).
struct PlacedLight
{
    PlacedLight(float minDistance, float maxDistance)
    {
        light.mMinDistance = minDistance;
        light.mMaxDistance = maxDistance;
        light.mbTransformDirty = false;
    }
    LightInstance light;
};

struct WeightCase
{
    const char* name;
    float minDistance, maxDistance;
    float distance; // of the centre along +X
    float radius;
    float weight;
};

// The angle term: atan2(r, d) in tenths of degrees, less 1 when the attenuation does not vary.
float AngleOnly(float radius, float distance)
{
    return std::atan2(radius, distance) * 5.729578f - 1.0f;
}

const WeightCase kCases[] = {
    {"large object", 1.0f, 2.0f, 100.0f, 3.001f, 1.0f},
    // Radius 3 is computed: far away, nothing varies and the angle is small.
    {"radius three is computed", 1.0f, 2.0f, 100.0f, 3.0f, 0.0f},
    // Near side at 1 (attenuation 1), far side at 2 (attenuation 0): w = 1.
    {"full variation", 1.0f, 2.0f, 1.5f, 0.5f, 1.0f},
    // Wholly inside the minimum distance: w = 0, the angle alone decides.
    {"inside, under ten degrees", 1.0f, 2.0f, 0.5f, 0.05f, 0.0f},
    {"inside, fifteen degrees", 1.0f, 2.0f, 0.5f, 0.5f * std::tan(0.2617994f),
     AngleOnly(0.5f * std::tan(0.2617994f), 0.5f)},
    {"inside, over twenty degrees", 1.0f, 2.0f, 0.5f, 0.2f, 1.0f},
    // Span 0.01: far side 0.02 beyond the minimum has no light, the near side full light.
    {"narrowest span", 1.0f, 1.0f, 1.01f, 0.01f, 1.0f},
    // Sides at 1.425 and 1.575: w = 0.575^2 - 0.425^2 = 0.15, so B = 0.5 plus the angle term.
    {"partial variation", 1.0f, 2.0f, 1.5f, 0.075f,
     10.0f * (0.575f * 0.575f - 0.425f * 0.425f) - 1.0f + std::atan2(0.075f, 1.5f) * 5.729578f},
    {"radius zero at the light", 1.0f, 2.0f, 0.0f, 0.0f, 0.0f},
    {"positive radius at the light", 1.0f, 2.0f, 0.0f, 0.001f, 1.0f},
};

TEST(LightVariationWeightTest, WeightsFollowAngleAndAttenuation)
{
    for (const WeightCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        PlacedLight placed(c.minDistance, c.maxDistance);
        const float weight = ComputeLightVariationWeight(Vector3(c.distance, 0.0f, 0.0f), c.radius, placed.light);
        EXPECT_NEAR(weight, c.weight, 1e-5f);
        EXPECT_GE(weight, 0.0f);
        EXPECT_LE(weight, 1.0f);
    }
}

TEST(LightVariationWeightTest, TheLightsWorldPositionIsWhatCounts)
{
    // A directional light sits 1000 units back along +Z: an object at the node is far from it.
    PlacedLight placed(1.0f, 2.0f);
    placed.light.mCachedTransform.mTrans = Vector3(0.0f, 0.0f, 1000.0f);
    const Vector3 centre(0.0f, 0.0f, 1001.5f);
    EXPECT_EQ(ComputeLightVariationWeight(centre, 0.5f, placed.light), 1.0f);
    placed.light.mLightType.mLightType = LightType::eDirectional;
    EXPECT_EQ(ComputeLightVariationWeight(centre, 0.5f, placed.light), 0.0f);
}
} // namespace
