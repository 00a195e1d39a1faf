// The light volume tests: which lights show at a level of detail, their sort keys, range and cone
// tests, which lights overlap, screen bounds and the shadow state's id lookups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "scene/render/EnvLightData.h"
#include "scene/render/EnvLightShadowState.h"
#include "scene/render/LightVolumeTests.h"
#include "scene/render/SceneRenderRecords.h"

namespace
{
constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
constexpr uint32_t kLODActive0 = 1u << 16;
constexpr uint32_t kLODActive1 = 1u << 17;

EnvLightData ActiveLight()
{
    EnvLightData light;
    light.mType = eLightEnvType_Point;
    light.mMobility = eLightEnvMobility_Moveable;
    light.mColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    light.mIntensity = 1.0f;
    light.mDimmer = 1.0f;
    light.mRadius = 1.0f;
    light.mStateBits = kOn;
    light.mGroupMask = 1;
    return light;
}

EnvLightData Light(int32_t type, const Vector3& position, const Vector3& direction, float radius, float outerAngle,
                   uint32_t groups = 1)
{
    EnvLightData light = ActiveLight();
    light.mType = type;
    light.mPosition = position;
    Vector3 d = direction;
    d.Normalize();
    EXPECT_TRUE(QuaternionFromDirection(light.mRotation, d));
    light.mRadius = radius;
    light.mSpotAngleInner = outerAngle * 0.5f;
    light.mSpotAngleOuter = outerAngle;
    light.mGroupMask = groups;
    return light;
}

TEST(LightVolumeTest, LightsShowByStateBrightnessMobilityAndLevel)
{
    struct Case
    {
        const char* name;
        void (*change)(EnvLightData&);
        int32_t lod;
        bool admitStatic;
        bool active;
    };
    const Case cases[] = {
        {"plain moveable light", [](EnvLightData&) {}, 0, false, true},
        {"black",
         [](EnvLightData& l) {
             l.mColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
         },
         0, true, false},
        {"zero intensity", [](EnvLightData& l) { l.mIntensity = 0.0f; }, 0, true, false},
        {"zero dimmer", [](EnvLightData& l) { l.mDimmer = 0.0f; }, 0, true, false},
        {"radius 0.000001", [](EnvLightData& l) { l.mRadius = 0.000001f; }, 0, true, false},
        {"radius just above", [](EnvLightData& l) { l.mRadius = 0.0000011f; }, 0, true, true},
        {"NaN intensity", [](EnvLightData& l) { l.mIntensity = std::numeric_limits<float>::quiet_NaN(); }, 0, true,
         false},
        {"not valid", [](EnvLightData& l) { l.mStateBits &= ~EnvLightData::kStateValid; }, 0, true, false},
        {"group off", [](EnvLightData& l) { l.mStateBits &= ~EnvLightData::kStateEnabledGroup; }, 0, true, false},
        {"disabled", [](EnvLightData& l) { l.mStateBits &= ~EnvLightData::kStateEnabled; }, 0, true, false},
        {"static, not admitted", [](EnvLightData& l) { l.mMobility = eLightEnvMobility_Static; }, 0, false, false},
        {"static, admitted", [](EnvLightData& l) { l.mMobility = eLightEnvMobility_Static; }, 0, true, true},
        {"static, level 1 disabled, admitted",
         [](EnvLightData& l) {
             l.mMobility = eLightEnvMobility_Static;
             l.mStateBits |= kLODActive1;
             l.mLODBehavior = eLightEnvLOD_Disable;
         },
         1, true, false},
        {"level 1 disabled, asked at level 0",
         [](EnvLightData& l) {
             l.mStateBits |= kLODActive1;
             l.mLODBehavior = eLightEnvLOD_Disable;
         },
         0, false, true},
        {"level 1 baked, static not admitted",
         [](EnvLightData& l) {
             l.mStateBits |= kLODActive1;
             l.mLODBehavior = eLightEnvLOD_Bake;
         },
         1, false, false},
        {"level 1 baked, static admitted",
         [](EnvLightData& l) {
             l.mStateBits |= kLODActive1;
             l.mLODBehavior = eLightEnvLOD_Bake;
         },
         1, true, true},
        {"level above 2 has no LOD bit",
         [](EnvLightData& l) {
             l.mStateBits |= kLODActive0 | kLODActive1 | (1u << 18) | (1u << 19);
             l.mLODBehavior = eLightEnvLOD_Disable;
         },
         3, false, true},
    };
    for (const Case& c : cases)
    {
        EnvLightData light = ActiveLight();
        c.change(light);
        EXPECT_EQ(IsLightActiveForLOD(light, c.lod, c.admitStatic), c.active) << c.name;
    }
}

TEST(LightVolumeTest, SortKeysPutPriorityAndMobilityAboveBrightness)
{
    struct Case
    {
        int32_t mobility;
        int32_t priority;
        Color color;
        float intensity;
        float dimmer;
        uint32_t key;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color red{1.0f, 0.0f, 0.0f, 1.0f}; // luminance 0.3: 765 at intensity 10
    const Case cases[] = {
        {eLightEnvMobility_Moveable, 10, Color{1.0f, 0.5f, 0.25f, 1.0f}, 2.0f, 0.5f, 0x8809009Eu},
        {eLightEnvMobility_Static, 10, Color{1.0f, 0.5f, 0.25f, 1.0f}, 2.0f, 0.5f, 0x0809009Eu},
        {eLightEnvMobility_Stationary, -2047, red, 10.0f, 1.0f, 0x800002FDu},
        {eLightEnvMobility_Static, -2048, red, 10.0f, 1.0f, 0x000002FDu},
        {eLightEnvMobility_Static, std::numeric_limits<int32_t>::min(), red, 10.0f, 1.0f, 0x000002FDu},
        {eLightEnvMobility_Static, 2048, red, 10.0f, 1.0f, 0x0FFF02FDu},
        {eLightEnvMobility_Static, std::numeric_limits<int32_t>::max(), red, 10.0f, 1.0f, 0x0FFF02FDu},
        {eLightEnvMobility_Static, 0, red, 1e9f, 1.0f, 0x07FFFFFFu},
        {eLightEnvMobility_Static, 0, red, -1.0f, 1.0f, 0x07FF0000u},
        {eLightEnvMobility_Static, 0, red, nan, 1.0f, 0x07FF0000u},
    };
    for (const Case& c : cases)
    {
        EnvLightData light = ActiveLight();
        light.mMobility = c.mobility;
        light.mPriority = c.priority;
        light.mColor = c.color;
        light.mIntensity = c.intensity;
        light.mDimmer = c.dimmer;
        EXPECT_EQ(MakeLightSortKey(light), c.key) << std::hex << c.key;
    }
}

TEST(LightVolumeTest, PointsAtTheEdgeOfRangeAreInRange)
{
    EnvLightData light = ActiveLight();
    light.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    light.mRadius = 3.0f;
    EXPECT_TRUE(LightInstance::IsPointInRange(Vector3(1.0f, 2.0f, 7.0f), 1.0f, light));
    EXPECT_FALSE(LightInstance::IsPointInRange(Vector3(1.0f, 2.0f, 7.001f), 1.0f, light));
    EXPECT_TRUE(LightInstance::IsPointInRange(Vector3(1.0f, 5.0f, 3.0f), 0.0f, light));
}

// A spot light at the origin facing +z, 45 degrees either side of its axis, reaching 10.
TEST(LightVolumeTest, SpheresMeetTheConeInsideOrWithinTheirRadiusOfItsSide)
{
    const EnvLightData spot =
        Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 10.0f, 1.5707964f);
    struct Case
    {
        Vector3 centre;
        float radius;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 5.0f}, 0.0f, true},   // on the axis
        {{5.0f, 0.0f, 1.0f}, 0.5f, false},  // 2.83 from the side
        {{5.0f, 0.0f, 1.0f}, 3.0f, true},   // reaches across the side
        {{0.0f, 0.0f, 10.5f}, 0.4f, false}, // out of range
        {{0.0f, 0.0f, 10.5f}, 0.5f, true},  // just in range
        {{0.0f, 0.0f, -2.0f}, 1.0f, false}, // behind the apex
        {{0.0f, 0.0f, -2.0f}, 2.5f, true},  // reaching round the apex
        {{0.0f, 9.0f, 0.5f}, 1.0f, false},  // beside the cone, in range
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightInstance::IsSphereInCone(c.centre, c.radius, spot), c.inside)
            << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
}

TEST(LightVolumeTest, LightsOverlapByGroupTypeAndCone)
{
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    const EnvLightData pointA = Light(eLightEnvType_Point, Vector3(0.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x3);
    const EnvLightData pointFar = Light(eLightEnvType_Point, Vector3(1000.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x2);
    const EnvLightData pointOtherGroup =
        Light(eLightEnvType_Point, Vector3(0.5f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x4);
    const EnvLightData key = Light(eLightEnvType_DirectionalKey, Vector3(500.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x1);
    const EnvLightData ambient = Light(eLightEnvType_Ambient, Vector3(0.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x1);
    const EnvLightData dirAmbient =
        Light(eLightEnvType_DirectionalAmbient, Vector3(0.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x1);
    const EnvLightData spot = Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, -5.0f), forward, 10.0f, 0.5f, 0x1);
    const EnvLightData pointInCone = Light(eLightEnvType_Point, Vector3(0.0f, 0.0f, 2.0f), forward, 1.0f, 0.0f, 0x1);
    const EnvLightData pointBeside = Light(eLightEnvType_Point, Vector3(8.0f, 0.0f, 0.0f), forward, 1.0f, 0.0f, 0x1);

    struct Case
    {
        const char* name;
        const EnvLightData& a;
        const EnvLightData& b;
        bool overlap;
    };
    const Case cases[] = {
        {"points far apart sharing a group", pointA, pointFar, true},
        {"points side by side in disjoint groups", pointA, pointOtherGroup, false},
        {"directional key and a far point", key, pointA, true},
        {"point and a directional key", pointFar, key, false}, // groups 0x2 and 0x1
        {"directional key and ambient", key, ambient, true},
        {"ambient and a point", ambient, pointA, false},
        {"ambient and ambient", ambient, ambient, false},
        {"directional ambient and a spot", dirAmbient, spot, false},
        {"point inside a spot's cone", pointInCone, spot, true},
        {"spot and a point beside its cone", spot, pointBeside, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightsOverlap(c.a, c.b), c.overlap) << c.name;
}

TEST(LightVolumeTest, SpotLightsOverlapWhenTheirConesMeet)
{
    const float narrow = 0.4f; // half-angle 0.2
    const float s = 0.70710677f;
    struct Case
    {
        const char* name;
        EnvLightData a;
        EnvLightData b;
        bool overlap;
    };
    const Case cases[] = {
        {"facing each other",
         Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 10.0f, 1.0f),
         Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 8.0f), Vector3(0.0f, 0.0f, -1.0f), 10.0f, 1.0f), true},
        // Axes crossing at (0, 0, 2), neither apex in the other's cone: the octagon finds it.
        {"crossing", Light(eLightEnvType_Spot, Vector3(-2.0f, 0.0f, 0.0f), Vector3(s, 0.0f, s), 10.0f, narrow),
         Light(eLightEnvType_Spot, Vector3(2.0f, 0.0f, 0.0f), Vector3(-s, 0.0f, s), 10.0f, narrow), true},
        // Parallel axes 2.83 apart, cones at most 1.0 wide.
        {"parallel and apart", Light(eLightEnvType_Spot, Vector3(-2.0f, 0.0f, 0.0f), Vector3(s, 0.0f, s), 10.0f, 0.2f),
         Light(eLightEnvType_Spot, Vector3(2.0f, 0.0f, 0.0f), Vector3(s, 0.0f, s), 10.0f, 0.2f), false},
        {"out of each other's range",
         Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 3.0f, 1.0f),
         Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 0.0f, -1.0f), 3.0f, 1.0f), false},
        {"side by side, facing the same way",
         Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 10.0f, 0.5f),
         Light(eLightEnvType_Spot, Vector3(15.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 10.0f, 0.5f), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SpotLightsOverlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(SpotLightsOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
        EXPECT_EQ(LightsOverlap(c.a, c.b), c.overlap) << c.name;
    }
}

// Apex at the origin, axis +z, 45 degrees either side.
TEST(LightVolumeTest, ConeTestsFollowTheSurfaceAndTheApex)
{
    const Vector3 apex(0.0f, 0.0f, 0.0f);
    const Vector3 axis(0.0f, 0.0f, 1.0f);
    const float c2 = 0.5f;
    EXPECT_TRUE(IsPointInCone(Vector3(0.0f, 0.0f, 1.0f), apex, axis, c2));
    EXPECT_TRUE(IsPointInCone(Vector3(1.0f, 0.0f, 1.0f), apex, axis, c2)); // on the surface
    EXPECT_FALSE(IsPointInCone(Vector3(2.0f, 0.0f, 1.0f), apex, axis, c2));
    EXPECT_FALSE(IsPointInCone(Vector3(0.0f, 0.0f, -1.0f), apex, axis, c2)); // the mirrored half

    struct Segment
    {
        Vector3 p0, p1;
        bool hits;
    };
    const Segment segments[] = {
        {{-5.0f, 0.0f, 3.0f}, {5.0f, 0.0f, 3.0f}, true},    // across the cone
        {{2.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 1.0f}, false},    // beside it, running away
        {{-5.0f, 0.0f, 3.0f}, {-4.0f, 0.0f, 3.0f}, false},  // beside it, running towards it
        {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, false}, // behind the apex
        {{-5.0f, 1.0f, -1.0f}, {5.0f, 1.0f, 1.0f}, false},  // from behind the apex, passing beside it
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.00001f}, true}, // a point
    };
    for (const Segment& s : segments)
        EXPECT_EQ(SegmentHitsCone(s.p0, s.p1, apex, axis, c2), s.hits)
            << s.p0.x << "," << s.p0.z << " -> " << s.p1.x << "," << s.p1.z;

    struct Triangle
    {
        const char* name;
        Vector3 p0, p1, p2;
        bool hits;
    };
    const Triangle triangles[] = {
        {"vertex inside", {0.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 2.0f}, {10.0f, 1.0f, 2.0f}, true},
        {"edge across", {-5.0f, 1.0f, 3.0f}, {5.0f, 1.0f, 3.0f}, {0.0f, 9.0f, 3.0f}, true},
        {"axis through the inside", {-50.0f, -50.0f, 3.0f}, {50.0f, -50.0f, 3.0f}, {0.0f, 50.0f, 3.0f}, true},
        {"the same behind the apex", {-50.0f, -50.0f, -3.0f}, {50.0f, -50.0f, -3.0f}, {0.0f, 50.0f, -3.0f}, false},
        {"far to the side", {100.0f, 0.0f, 3.0f}, {200.0f, 0.0f, 3.0f}, {150.0f, 50.0f, 3.0f}, false},
        {"short edge, rest inside", {5.0f, 0.0f, 1.0f}, {5.00001f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, true},
        {"short edge, rest outside", {5.0f, 0.0f, 1.0f}, {5.00001f, 0.0f, 1.0f}, {6.0f, 0.0f, 1.0f}, false},
    };
    for (const Triangle& t : triangles)
        EXPECT_EQ(TriangleHitsCone(t.p0, t.p1, t.p2, apex, axis, c2), t.hits) << t.name;
}

class LightScreenBoundsTest : public ::testing::Test
{
protected:
    // The camera at the origin looking down -z, 90 degrees wide and high, near 1.
    void SetUp() override
    {
        mView.SetIdentity();
        mProjection.PerspectiveSizeRH(2.0f, 2.0f, 1.0f, 100.0f);
    }

    Matrix4 mView;
    Matrix4 mProjection;
};

TEST_F(LightScreenBoundsTest, PointLightsProjectTheirCubeAndGiveTheirDepthExtent)
{
    EnvLightData light = ActiveLight();
    light.mPosition = Vector3(0.0f, 0.0f, -10.0f);
    light.mRadius = 1.0f;
    Vector3 minimum, maximum;
    PointLightScreenBounds(minimum, maximum, light, mView, mProjection, 1.0f);
    EXPECT_NEAR(minimum.x, -1.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(minimum.y, -1.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(maximum.x, 1.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(maximum.y, 1.0f / 9.0f, 1e-6f);
    EXPECT_EQ(minimum.z, 9.0f);
    EXPECT_EQ(maximum.z, 11.0f);
}

TEST_F(LightScreenBoundsTest, ALightBehindTheCameraIsClampedToTheNearPlane)
{
    EnvLightData light = ActiveLight();
    light.mPosition = Vector3(0.0f, 0.0f, 5.0f);
    light.mRadius = 1.0f;
    Vector3 minimum, maximum;
    PointLightScreenBounds(minimum, maximum, light, mView, mProjection, 1.0f);
    EXPECT_FLOAT_EQ(minimum.x, -1.0f);
    EXPECT_FLOAT_EQ(minimum.y, -1.0f);
    EXPECT_FLOAT_EQ(maximum.x, 1.0f);
    EXPECT_FLOAT_EQ(maximum.y, 1.0f);
    EXPECT_EQ(minimum.z, -6.0f);
    EXPECT_EQ(maximum.z, -4.0f);
}

// A spot light 10 in front of the camera, facing it, reaching 2 (its base 8 away).
TEST_F(LightScreenBoundsTest, SpotLightsUseADiamondAroundTheBaseOrTheirHalfBoxWhenWide)
{
    EnvLightData light = Light(eLightEnvType_Spot, Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 1.0f), 2.0f, 2.0f);
    Vector3 minimum, maximum;
    SpotLightScreenBounds(minimum, maximum, light, mView, mProjection, 1.0f);
    // Diamond corners tan(1) x 2 x sqrt(2) off the axis, 8 away.
    const float diamond = std::tan(1.0f) * 2.0f * std::sqrt(2.0f) / 8.0f;
    EXPECT_NEAR(maximum.x, diamond, 1e-5f);
    EXPECT_NEAR(minimum.x, -diamond, 1e-5f);
    EXPECT_NEAR(maximum.y, diamond, 1e-5f);
    EXPECT_NEAR(minimum.y, -diamond, 1e-5f);
    EXPECT_NEAR(minimum.z, 8.0f, 1e-5f);
    EXPECT_NEAR(maximum.z, 10.0f, 1e-5f);

    light.mSpotAngleOuter = 3.0f; // beyond 170 degrees: the half box, corners 2 off the axis
    SpotLightScreenBounds(minimum, maximum, light, mView, mProjection, 1.0f);
    EXPECT_NEAR(maximum.x, 0.25f, 1e-5f);
    EXPECT_NEAR(minimum.x, -0.25f, 1e-5f);
    EXPECT_NEAR(maximum.y, 0.25f, 1e-5f);
    EXPECT_NEAR(minimum.y, -0.25f, 1e-5f);
    EXPECT_NEAR(minimum.z, 8.0f, 1e-5f);
    EXPECT_NEAR(maximum.z, 10.0f, 1e-5f);
}

TEST(LightVolumeTest, FaceAreaOfTheTransformedCube)
{
    Matrix4 m;
    m.SetIdentity();
    EXPECT_FLOAT_EQ(TransformedFaceArea(m), 4.0f);
    m.m[0][0] = 2.0f;
    m.m[1][1] = 3.0f;
    m.m[3][0] = 7.0f;
    m.m[3][2] = -4.0f;
    EXPECT_FLOAT_EQ(TransformedFaceArea(m), 24.0f);
}

TEST(LightVolumeTest, ShadowStateFindsIdsInItsTwoLists)
{
    EnvLightShadowState state;
    EXPECT_FALSE(state.HasFirstId(0));
    state.mCachedKeys = {3, 7, 100, uint64_t{1} << 63};
    state.mFrameKeys = {8};
    EXPECT_TRUE(state.HasFirstId(7));
    EXPECT_TRUE(state.HasFirstId(uint64_t{1} << 63));
    EXPECT_FALSE(state.HasFirstId(8));
    EXPECT_FALSE(state.HasFirstId(0));
    EXPECT_FALSE(state.HasFirstId(~uint64_t{0}));
    EXPECT_TRUE(state.HasSecondId(8));
    EXPECT_FALSE(state.HasSecondId(7));
    // A partial reset empties the frame's list only; a full one the cached list too.
    state.Reset(false);
    EXPECT_FALSE(state.HasSecondId(8));
    EXPECT_TRUE(state.HasFirstId(7));
    state.Reset(true);
    EXPECT_FALSE(state.HasFirstId(7));
    // The state holds the light's place in the shadow cache, free until the shadow code gives it one.
    EXPECT_TRUE(state.mSlot.IsFree());
    EXPECT_EQ(state.mpShadowTexture, nullptr);
}
} // namespace
