// The shadow grid's convex clipping: a box's swept shadow volume, a spot light's pyramid, and a
// tile's volume clipped by them, checked against the exact shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/memory/ThreadTempAlloc.h"
#include "scene/light/ShadowClipping.h"

namespace
{

class TestRandom
{
public:
    explicit TestRandom(uint32_t seed) : mEngine(seed) {}
    float RandomFloat(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mEngine); }

private:
    std::mt19937 mEngine;
};

void BoxCorners(Vector3 (&out)[8], const Vector3& low, const Vector3& high)
{
    BoundingBox(low, high).GetCorners(out);
}

bool Inside(const ShadowClipVolume& volume, const Vector3& p, float margin = 0.0f)
{
    for (uint32_t i = 0; i < volume.mCount; ++i)
    {
        const Vector4& q = volume.mPlanes[i];
        if (q.x * p.x + q.y * p.y + q.z * p.z + q.w < margin)
            return false;
    }
    return true;
}

// Whether p - t d hits the box for some t >= 0: p lies in the box's shadow.
bool InShadowOfBox(const Vector3& p, const Vector3& d, const Vector3& low, const Vector3& high)
{
    float t0 = 0.0f, t1 = std::numeric_limits<float>::max();
    const float pv[3] = {p.x, p.y, p.z}, dv[3] = {-d.x, -d.y, -d.z};
    const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    for (int a = 0; a < 3; ++a)
    {
        if (std::fabs(dv[a]) < 1e-12f)
        {
            if (pv[a] < lo[a] || pv[a] > hi[a])
                return false;
            continue;
        }
        float ta = (lo[a] - pv[a]) / dv[a], tb = (hi[a] - pv[a]) / dv[a];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    return t0 <= t1;
}

// The exact bounds of the box clipped by the planes: every vertex of the polytope is where three
// of its planes meet and lies inside all of them.
bool ExactClipBounds(const ShadowClipVolume& volume, const Vector3& low, const Vector3& high, Vector3& outLow,
                     Vector3& outHigh)
{
    std::vector<Vector4> planes(volume.mPlanes, volume.mPlanes + volume.mCount);
    planes.push_back(Vector4(1, 0, 0, -low.x));
    planes.push_back(Vector4(-1, 0, 0, high.x));
    planes.push_back(Vector4(0, 1, 0, -low.y));
    planes.push_back(Vector4(0, -1, 0, high.y));
    planes.push_back(Vector4(0, 0, 1, -low.z));
    planes.push_back(Vector4(0, 0, -1, high.z));
    bool any = false;
    const size_t n = planes.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k)
            {
                const Vector4 &a = planes[i], &b = planes[j], &c = planes[k];
                const Vector3 na(a.x, a.y, a.z), nb(b.x, b.y, b.z), nc(c.x, c.y, c.z);
                const Vector3 bc = Cross(nb, nc);
                const double det = Dot(na, bc);
                if (std::fabs(det) < 1e-6)
                    continue;
                const Vector3 p = (bc * -a.w + Cross(nc, na) * -b.w + Cross(na, nb) * -c.w) / static_cast<float>(det);
                bool inside = true;
                for (const Vector4& q : planes)
                    inside = inside && q.x * p.x + q.y * p.y + q.z * p.z + q.w >= -1e-4f;
                if (!inside)
                    continue;
                outLow = any ? Vector3(std::min(outLow.x, p.x), std::min(outLow.y, p.y), std::min(outLow.z, p.z)) : p;
                outHigh =
                    any ? Vector3(std::max(outHigh.x, p.x), std::max(outHigh.y, p.y), std::max(outHigh.z, p.z)) : p;
                any = true;
            }
    return any;
}

Vector3 RandomUnit(TestRandom& random)
{
    for (;;)
    {
        const Vector3 v(random.RandomFloat(-1.0f, 1.0f), random.RandomFloat(-1.0f, 1.0f),
                        random.RandomFloat(-1.0f, 1.0f));
        if (v.LengthSquared() > 0.01f && v.LengthSquared() <= 1.0f)
            return SafeNormalize(v);
    }
}

} // namespace

TEST(ShadowClippingTest, VolumeHoldsSixteenPlanesAndRefusesMore)
{
    ShadowClipVolume volume;
    for (uint32_t i = 0; i < ShadowClipVolume::kMaxPlanes; ++i)
        EXPECT_TRUE(volume.AddPlane(Vector3(1, 0, 0), -static_cast<float>(i)));
    EXPECT_EQ(volume.mCount, 16u);
    EXPECT_FALSE(volume.AddPlane(Vector3(0, 1, 0), 0.0f));
    EXPECT_EQ(volume.mCount, 16u);
    EXPECT_EQ(volume.mPlanes[15].w, -15.0f) << "the refused plane overwrote nothing";
}

// A box's shadow takes three faces and six outline edges under a general light, and ten planes when
// two faces lie along the light: more than eight, all held.
TEST(ShadowClippingTest, BoxShadowVolumeTakesEveryPlaneItNeeds)
{
    struct Case
    {
        Vector3 direction;
        uint32_t planes;
    };
    const Case cases[] = {
        {SafeNormalize(Vector3(0.3f, -0.8f, 0.5f)), 9},
        {SafeNormalize(Vector3(1.0f, 0.0f, 1.0f)), 10},
        {Vector3(0.0f, 0.0f, 1.0f), 9},
    };
    Vector3 corners[8];
    BoxCorners(corners, Vector3(-1, -2, -0.5f), Vector3(1, 2, 0.5f));
    for (const Case& c : cases)
    {
        ShadowClipVolume volume;
        EXPECT_TRUE(BuildShadowVolumePlanes(volume, corners, c.direction));
        EXPECT_EQ(volume.mCount, c.planes) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

// Points in the box's shadow (reached from the box along the light) are inside the volume; the
// others are outside, away from the boundary.
TEST(ShadowClippingTest, BoxShadowVolumeIsTheBoxSweptAlongTheLight)
{
    TestRandom random(1131);
    const Vector3 low(-1.0f, -0.5f, 0.25f), high(0.5f, 1.5f, 2.0f);
    Vector3 corners[8];
    BoxCorners(corners, low, high);
    for (int trial = 0; trial < 40; ++trial)
    {
        const Vector3 d = trial == 0 ? Vector3(0, 0, 1) : RandomUnit(random);
        ShadowClipVolume volume;
        ASSERT_TRUE(BuildShadowVolumePlanes(volume, corners, d));
        for (int i = 0; i < 400; ++i)
        {
            const Vector3 p(random.RandomFloat(-6.0f, 6.0f), random.RandomFloat(-6.0f, 6.0f),
                            random.RandomFloat(-6.0f, 6.0f));
            if (InShadowOfBox(p, d, low, high))
            {
                EXPECT_TRUE(Inside(volume, p, -1e-4f)) << trial << " " << p.x << " " << p.y << " " << p.z;
            }
            if (Inside(volume, p, 1e-3f))
            {
                EXPECT_TRUE(InShadowOfBox(p, d, low, high)) << trial << " " << p.x << " " << p.y << " " << p.z;
            }
        }
    }
}

TEST(ShadowClippingTest, FlatOrPointBoxesGiveFinitePlanes)
{
    Vector3 flat[8], point[8];
    BoxCorners(flat, Vector3(-1, 0, -1), Vector3(1, 0, 1));
    BoxCorners(point, Vector3(2, 2, 2), Vector3(2, 2, 2));
    for (const Vector3 d : {Vector3(0, -1, 0), SafeNormalize(Vector3(1, -1, 0.5f)), Vector3(1, 0, 0)})
        for (auto* corners : {&flat, &point})
        {
            ShadowClipVolume volume;
            BuildShadowVolumePlanes(volume, *corners, d);
            for (uint32_t i = 0; i < volume.mCount; ++i)
            {
                const Vector4& q = volume.mPlanes[i];
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
            }
        }
    // A flat caster under a light across it shadows the prism below it.
    ShadowClipVolume volume;
    BuildShadowVolumePlanes(volume, flat, Vector3(0, -1, 0));
    EXPECT_TRUE(Inside(volume, Vector3(0.5f, -3.0f, -0.5f)));
    EXPECT_FALSE(Inside(volume, Vector3(1.5f, -3.0f, 0.0f)));
    EXPECT_FALSE(Inside(volume, Vector3(0.0f, 1.0f, 0.0f)));
}

TEST(ShadowClippingTest, SpotPyramidHoldsItsConeAngle)
{
    // A light at (1, 2, 3) shining along +x (its side axis -z, its up +y).
    Matrix4 light;
    light.m[0][0] = 0, light.m[0][2] = -1;
    light.m[2][0] = 1, light.m[2][2] = 0;
    light.m[3][0] = 1, light.m[3][1] = 2, light.m[3][2] = 3;
    ShadowClipVolume volume;
    BuildSpotVolumePlanes(volume, light, 1.5707964f); // 90 degrees: half-size 1 at distance 1
    EXPECT_EQ(volume.mCount, 4u);
    struct Case
    {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{3, 2, 3}, true},     {{3, 3.9f, 3}, true}, {{3, 4.1f, 3}, false},   {{3, 2, 4.9f}, true},
        {{3, 2, 5.1f}, false}, {{0, 2, 3}, false},   {{3, 3.9f, 4.9f}, true}, {{1.5f, 2, 3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inside(volume, c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    // Angles with no finite pyramid: a half turn or more, or NaN, still give finite planes.
    for (const float angle : {3.1415927f, 7.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        BuildSpotVolumePlanes(volume, light, angle);
        for (uint32_t i = 0; i < volume.mCount; ++i)
            EXPECT_TRUE(std::isfinite(volume.mPlanes[i].x) && std::isfinite(volume.mPlanes[i].z) &&
                        std::isfinite(volume.mPlanes[i].w))
                << angle;
    }
}

// Random volumes over a tile: the bounds of what is left are the exact polytope's, and nothing left
// answers false. Several planes in a row cut the caps of earlier ones, so the caps must be closed
// polygons.
TEST(ShadowClippingTest, ClippedTileBoundsAreTheExactPolytopes)
{
    TestRandom random(20113);
    const Vector3 low(-1.0f, -0.5f, 2.0f), high(1.0f, 0.5f, 3.0f);
    Vector3 corners[8];
    BoxCorners(corners, low, high);
    int compared = 0, empty = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        ShadowClipVolume volume;
        const uint32_t count = 1 + static_cast<uint32_t>(trial % ShadowClipVolume::kMaxPlanes);
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3 n = RandomUnit(random);
            const Vector3 through(random.RandomFloat(-1.0f, 1.0f), random.RandomFloat(-0.5f, 0.5f),
                                  random.RandomFloat(2.0f, 3.0f));
            // Most planes keep the centre, so that the volumes are rarely empty.
            const Vector3 centre(0.0f, 0.0f, 2.5f);
            const float sign = Dot(n, centre - through) >= 0.0f || i % 4 == 3 ? 1.0f : -1.0f;
            volume.AddPlane(n * sign, -Dot(n * sign, through));
        }
        Vector3 clipLow, clipHigh, exactLow, exactHigh;
        const bool clipped = ClipTileByVolume(volume, clipLow, clipHigh, corners);
        const bool exact = ExactClipBounds(volume, low, high, exactLow, exactHigh);
        if (!exact)
        {
            ++empty;
            EXPECT_FALSE(clipped && (clipHigh - clipLow).Length() > 1e-3f) << trial;
            continue;
        }
        ASSERT_TRUE(clipped) << trial;
        ++compared;
        const float t = 2e-4f;
        EXPECT_NEAR(clipLow.x, exactLow.x, t) << trial;
        EXPECT_NEAR(clipLow.y, exactLow.y, t) << trial;
        EXPECT_NEAR(clipLow.z, exactLow.z, t) << trial;
        EXPECT_NEAR(clipHigh.x, exactHigh.x, t) << trial;
        EXPECT_NEAR(clipHigh.y, exactHigh.y, t) << trial;
        EXPECT_NEAR(clipHigh.z, exactHigh.z, t) << trial;
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(empty, 0);
}

TEST(ShadowClippingTest, ClipKeepsWhatIsInsideAndRefusesWhatIsNot)
{
    Vector3 corners[8];
    BoxCorners(corners, Vector3(0, 0, 1), Vector3(1, 1, 2));
    struct Case
    {
        Vector4 plane;
        bool any;
        Vector3 low, high;
    };
    const Case cases[] = {
        {{-1, 0, 0, 0.5f}, true, {0, 0, 1}, {0.5f, 1, 2}},   // x <= 0.5
        {{0, 0, 1, -1.75f}, true, {0, 0, 1.75f}, {1, 1, 2}}, // z >= 1.75
        {{1, 0, 0, -2.0f}, false, {}, {}},                   // x >= 2: nothing
        {{1, 0, 0, 0.0f}, true, {0, 0, 1}, {1, 1, 2}},       // x >= 0: the face itself stays
        {{0, 0, 1, -2.0f}, true, {0, 0, 2}, {1, 1, 2}},      // z >= 2: only the far face
    };
    for (const Case& c : cases)
    {
        ShadowClipVolume volume;
        volume.AddPlane(Vector3(c.plane.x, c.plane.y, c.plane.z), c.plane.w);
        Vector3 low, high;
        ASSERT_EQ(ClipTileByVolume(volume, low, high, corners), c.any) << c.plane.w;
        if (!c.any)
            continue;
        EXPECT_NEAR(low.x, c.low.x, 1e-6f);
        EXPECT_NEAR(low.z, c.low.z, 1e-6f);
        EXPECT_NEAR(high.x, c.high.x, 1e-6f);
        EXPECT_NEAR(high.z, c.high.z, 1e-6f);
    }
    // A plane that is not a number keeps nothing.
    ShadowClipVolume volume;
    volume.AddPlane(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 0.0f);
    Vector3 low, high;
    EXPECT_FALSE(ClipTileByVolume(volume, low, high, corners));
}

// The clipping takes its working block from the thread's scratch and gives it back; with no room
// there it still clips.
TEST(ShadowClippingTest, ScratchIsGivenBackAndAFullScratchStillClips)
{
    Vector3 corners[8];
    BoxCorners(corners, Vector3(0, 0, 1), Vector3(1, 1, 2));
    ShadowClipVolume volume;
    volume.AddPlane(SafeNormalize(Vector3(-1, -1, 0)), 1.0f); // x + y <= 1
    volume.AddPlane(Vector3(0, 0, -1), 1.5f);                 // z <= 1.5

    const uint32_t mark = ThreadTempGetMark();
    Vector3 low, high;
    ASSERT_TRUE(ClipTileByVolume(volume, low, high, corners));
    EXPECT_EQ(ThreadTempGetMark(), mark);
    EXPECT_NEAR(high.x, 1.0f, 1e-6f);
    EXPECT_NEAR(high.z, 1.5f, 1e-6f);

    const uint64_t free = ThreadTempGetFree();
    ASSERT_GT(free, 64u) << "the test thread has a scratch buffer";
    ASSERT_NE(ThreadTempAlloc(static_cast<size_t>(free - 64), 1), nullptr);
    Vector3 lowFull, highFull;
    ASSERT_TRUE(ClipTileByVolume(volume, lowFull, highFull, corners));
    EXPECT_EQ(lowFull, low);
    EXPECT_EQ(highFull, high);
    ThreadTempSetMark(mark);
}
