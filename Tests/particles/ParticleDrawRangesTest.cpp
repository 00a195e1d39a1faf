// How a bucket's view is reserved and ranged: the vertex space taken per view, the draw ranged from
// the count the view's geometry job wrote, and the culling of views by the bucket's bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/geometry/BoundingBox.h"
#include "particles/ParticleBucketKey.h"
#include "particles/ParticleDrawRanges.h"
#include "particles/ParticleDrawSubmit.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/config/RenderOptionFlags.h"
#include "render/frame/RenderGraphRecords.h"

namespace
{

TEST(ParticleDrawRangesTest, ReservationsFollowTheKindOfGeometry)
{
    struct Case
    {
        bool strip;
        uint32_t segments;
        bool pointFlag;
        int32_t particles;
        int64_t vertices;
    };
    const Case cases[] = {
        {false, 0, false, 10, 40}, // four corners each
        {false, 0, true, 10, 10},  // one record each, drawn as instances
        {true, 0, false, 10, 20},  // plain strip: two per particle
        {true, 4, false, 10, 92},  // 2(10 + 4 * 9)
        {true, 1, false, 2, 6},    // 2(2 + 1)
        {false, 0, false, 0, 0},   // nothing to draw
        {false, 0, false, -3, 0},  {false, 0, false, 100000, kMostParticleDrawVertices}, // one draw's indices at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleViewVertexReservation(c.strip, c.segments, c.pointFlag, c.particles), c.vertices)
            << c.strip << " " << c.segments << " " << c.pointFlag << " " << c.particles;
}

TEST(ParticleDrawRangesTest, TheWrittenCountRangesTheDraw)
{
    struct Case
    {
        bool strip;
        uint32_t segments;
        bool pointFlag;
        int32_t n;
        bool drawn;
        uint8_t kind;
        uint16_t primitives;
        uint16_t instances;
        uint16_t maxVertex;
    };
    const Case cases[] = {
        {false, 0, false, 3, true, ePrimitive_TriangleList, 6, 1, 11},
        {false, 0, true, 7, true, ePrimitive_TriangleList, 2, 7, 3}, // 2 primitives over 0-3, n instances
        {true, 0, false, 5, true, ePrimitive_TriangleStrip, 8, 1, 9},
        // Segmented, s 1, two particles: 6 vertices, (2 - 2)(1) + 8 - 4 primitives.
        {true, 1, false, 2, true, ePrimitive_TriangleStrip, 4, 1, 5},
        {true, 4, false, 10, true, ePrimitive_TriangleStrip, 6 * 9 + 36, 1, 91},
        {true, 0, false, 1, false, 0, 0, 1, 0}, // one point makes no ribbon
        {false, 0, false, 0, false, 0, 0, 1, 0},
        {false, 0, false, 40000, false, 0, 0, 1, 0}, // more than one draw indexes
    };
    for (const Case& c : cases)
    {
        ParticleDrawRange range;
        EXPECT_EQ(ComputeParticleDrawRange(c.strip, c.segments, c.pointFlag, c.n, range), c.drawn) << c.n;
        EXPECT_EQ(range.mPrimitiveKind, c.kind) << c.n;
        EXPECT_EQ(range.mPrimitiveCount, c.primitives) << c.n;
        EXPECT_EQ(range.mInstanceCount, c.instances) << c.n;
        EXPECT_EQ(range.mMaxVertex, c.maxVertex) << c.n;
    }
}

TEST(ParticleDrawRangesTest, TheCallbackRangesBothDrawsAndLeavesAnUnwrittenViewDrawingNothing)
{
    ParticleBucketKey key;
    key.mGeometryType = eParticleGeometry_Sprite;
    DrawCall first;
    DrawCall second;
    first.SetPrimitiveRange(ePrimitive_TriangleList, 0, 0, 1);
    ParticleViewDraw view;
    view.mpDraw = &first;
    view.mpSecondDraw = &second;
    view.mpKey = &key;
    SetParticleDrawRanges(&view); // count still 0
    EXPECT_EQ(first.mCount, 0);
    EXPECT_EQ(second.mCount, 0);

    view.mDrawCount = 5;
    SetParticleDrawRanges(&view);
    for (const DrawCall* draw : {&first, &second})
    {
        EXPECT_EQ(draw->mPrimitiveKind, ePrimitive_TriangleList);
        EXPECT_EQ(draw->mCount, 10);
        EXPECT_EQ(draw->mInstanceCount, 1);
        EXPECT_EQ(draw->mMinVertex, 0);
        EXPECT_EQ(draw->mMaxVertex, 19);
    }

    key.mGeometryType = eParticleGeometry_Strip;
    view.mpSecondDraw = nullptr;
    view.mSegments = 1;
    view.mDrawCount = 2;
    SetParticleDrawRanges(&view);
    EXPECT_EQ(first.mPrimitiveKind, ePrimitive_TriangleStrip);
    EXPECT_EQ(first.mCount, 4);
    SetParticleDrawRanges(nullptr); // no record: nothing happens
}

// The callback clears what the job left of the reservation and nothing it wrote: the vertices the
// range can reach keep their bytes, every later one is zero.
TEST(ParticleDrawRangesTest, TheCallbackClearsOnlyTheReservedVerticesTheJobLeftUnwritten)
{
    struct Case
    {
        const char* name;
        int32_t geometry;
        uint32_t segments;
        bool pointFlag;
        int32_t drawCount;
        uint32_t written; // vertices the count says were written
    };
    const Case cases[] = {
        {"sprites", eParticleGeometry_Sprite, 0, false, 3, 12},
        {"points", eParticleGeometry_Sprite, 0, true, 5, 5},
        {"nothing written", eParticleGeometry_Sprite, 0, false, 0, 0},
        {"plain strip", eParticleGeometry_Strip, 0, false, 4, 8},
        {"segmented strip", eParticleGeometry_Strip, 2, false, 3, 14},
        {"a lone strip point", eParticleGeometry_Strip, 1, false, 1, 0},
        {"all reserved written", eParticleGeometry_Sprite, 0, false, 10, 40},
    };
    constexpr uint32_t kReserved = 40;
    constexpr uint32_t kStride = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBucketKey key;
        key.mGeometryType = c.geometry;
        DrawCall draw;
        // One vertex past the reservation: the callback must stop at its end.
        std::vector<uint8_t> vertices((kReserved + 1) * kStride, 0xCD);
        ParticleViewDraw view;
        view.mpDraw = &draw;
        view.mpKey = &key;
        view.mSegments = c.segments;
        view.mbPointFlag = c.pointFlag;
        view.mDrawCount = c.drawCount;
        view.mpVertices = vertices.data();
        view.mReservedVertices = kReserved;
        view.mVertexStride = kStride;
        SetParticleDrawRanges(&view);
        const size_t writtenEnd = static_cast<size_t>(c.written) * kStride;
        const size_t reservedEnd = static_cast<size_t>(kReserved) * kStride;
        EXPECT_EQ(std::count(vertices.begin(), vertices.begin() + writtenEnd, 0xCD), writtenEnd);
        EXPECT_EQ(std::count(vertices.begin() + writtenEnd, vertices.begin() + reservedEnd, 0),
                  reservedEnd - writtenEnd);
        EXPECT_EQ(std::count(vertices.begin() + reservedEnd, vertices.end(), 0xCD), kStride);
        // Whatever is drawn lies in what was written.
        if (draw.mCount > 0 && !c.pointFlag)
            EXPECT_LT(draw.mMaxVertex, c.written);
    }
}

TEST(ParticleDrawRangesTest, TheQuadListOptionDrawsOnePrimitivePerQuad)
{
    struct Case
    {
        bool strip;
        uint32_t segments;
        bool pointFlag;
        int32_t n;
        uint8_t kind;
        uint16_t primitives;
        uint16_t instances;
        uint16_t maxVertex;
    };
    const Case cases[] = {
        {false, 0, false, 3, ePrimitive_QuadList, 3, 1, 11},
        {false, 0, true, 7, ePrimitive_QuadList, 1, 7, 3}, // one quad, n instances
        // Strips do not take the option.
        {true, 0, false, 5, ePrimitive_TriangleStrip, 8, 1, 9},
        {true, 1, false, 2, ePrimitive_TriangleStrip, 4, 1, 5},
    };
    for (const Case& c : cases)
    {
        ParticleDrawRange range;
        EXPECT_TRUE(ComputeParticleDrawRange(c.strip, c.segments, c.pointFlag, c.n, range, true)) << c.n;
        EXPECT_EQ(range.mPrimitiveKind, c.kind) << c.n;
        EXPECT_EQ(range.mPrimitiveCount, c.primitives) << c.n;
        EXPECT_EQ(range.mInstanceCount, c.instances) << c.n;
        EXPECT_EQ(range.mMaxVertex, c.maxVertex) << c.n;
    }
    ParticleDrawRange range;
    EXPECT_FALSE(ComputeParticleDrawRange(false, 0, false, 0, range, true));
}

TEST(ParticleDrawRangesTest, TheCallbackFollowsTheDevicesRenderOptions)
{
    const uint32_t before = GetRenderOptionFlags();
    ParticleBucketKey key;
    key.mGeometryType = eParticleGeometry_Sprite;
    DrawCall first;
    DrawCall second;
    ParticleViewDraw view;
    view.mpDraw = &first;
    view.mpSecondDraw = &second;
    view.mpKey = &key;
    view.mDrawCount = 5;

    SetRenderOptionFlags(before | kRenderOptionParticleQuadList);
    SetParticleDrawRanges(&view);
    for (const DrawCall* draw : {&first, &second})
    {
        EXPECT_EQ(draw->mPrimitiveKind, ePrimitive_QuadList);
        EXPECT_EQ(draw->mCount, 5);
        EXPECT_EQ(draw->mInstanceCount, 1);
        EXPECT_EQ(draw->mMaxVertex, 19);
    }
    view.mbPointFlag = true;
    SetParticleDrawRanges(&view);
    EXPECT_EQ(first.mPrimitiveKind, ePrimitive_QuadList);
    EXPECT_EQ(first.mCount, 1);
    EXPECT_EQ(first.mInstanceCount, 5);
    EXPECT_EQ(first.mMaxVertex, 3);

    SetRenderOptionFlags(before & ~kRenderOptionParticleQuadList);
    SetParticleDrawRanges(&view);
    EXPECT_EQ(first.mPrimitiveKind, ePrimitive_TriangleList);
    EXPECT_EQ(first.mCount, 2);
    EXPECT_EQ(first.mInstanceCount, 5);
    SetRenderOptionFlags(before);
}

// The planes of the box -1..1 on every axis, facing in.
void UnitCubePlanes(Vector4 (&planes)[6])
{
    planes[0] = Vector4(1, 0, 0, 1);
    planes[1] = Vector4(-1, 0, 0, 1);
    planes[2] = Vector4(0, 1, 0, 1);
    planes[3] = Vector4(0, -1, 0, 1);
    planes[4] = Vector4(0, 0, 1, 1);
    planes[5] = Vector4(0, 0, -1, 1);
}

TEST(ParticleDrawCullingTest, BoundsAreTestedAgainstTheViewsPlanesAndBadBoundsNeverPass)
{
    Vector4 planes[6];
    UnitCubePlanes(planes);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        BoundingBox box;
        bool inside;
    };
    const Case cases[] = {
        {BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)), true},
        {BoundingBox(Vector3(0.5f, 0.5f, 0.5f), Vector3(3, 3, 3)), true}, // overlapping
        {BoundingBox(Vector3(2, 0, 0), Vector3(3, 0.5f, 0.5f)), false},
        {BoundingBox(Vector3(nan, 0, 0), Vector3(0.5f, 0.5f, 0.5f)), false},
        {BoundingBox(Vector3(-inf, -inf, -inf), Vector3(inf, inf, inf)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleBoundsInPlanes(planes, c.box), c.inside) << c.box.mMin.x << " " << c.box.mMax.x;
}

TEST(ParticleDrawCullingTest, PlanesCarriedIntoEmitterSpaceGiveEveryPointItsWorldValue)
{
    Vector4 world[6];
    UnitCubePlanes(world);
    world[0] = Vector4(0.6f, 0.8f, 0.0f, 2.0f);
    // Emitter space: scaled by 2, turned a quarter about z, moved to (5, -1, 3).
    Matrix4 toWorld;
    toWorld.m[0][0] = 0.0f;
    toWorld.m[0][1] = 2.0f;
    toWorld.m[0][2] = 0.0f;
    toWorld.m[1][0] = -2.0f;
    toWorld.m[1][1] = 0.0f;
    toWorld.m[1][2] = 0.0f;
    toWorld.m[2][2] = 2.0f;
    toWorld.m[3][0] = 5.0f;
    toWorld.m[3][1] = -1.0f;
    toWorld.m[3][2] = 3.0f;
    Vector4 local[6];
    ParticlePlanesToLocal(world, toWorld, local);
    const Vector3 points[] = {Vector3(0, 0, 0), Vector3(1, -2, 0.5f), Vector3(-3, 4, 7)};
    for (const Vector3& p : points)
    {
        const Vector3 w(p.x * toWorld.m[0][0] + p.y * toWorld.m[1][0] + p.z * toWorld.m[2][0] + toWorld.m[3][0],
                        p.x * toWorld.m[0][1] + p.y * toWorld.m[1][1] + p.z * toWorld.m[2][1] + toWorld.m[3][1],
                        p.x * toWorld.m[0][2] + p.y * toWorld.m[1][2] + p.z * toWorld.m[2][2] + toWorld.m[3][2]);
        for (int32_t i = 0; i < 6; ++i)
        {
            const float worldValue = world[i].x * w.x + world[i].y * w.y + world[i].z * w.z + world[i].w;
            const float localValue = local[i].x * p.x + local[i].y * p.y + local[i].z * p.z + local[i].w;
            EXPECT_NEAR(localValue, worldValue, 1e-4f) << i;
        }
    }
}

} // namespace
