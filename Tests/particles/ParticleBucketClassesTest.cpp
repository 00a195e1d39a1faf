// The bucket classes: masks from keys and devices, the vertex declaration of each class, the point
// flag, and the classes the factory constructs.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketFactory.h"
#include "particles/ParticleBucketImpl.h"

using particletest::kDirect3DLikeDevice;
using particletest::ScopedDeviceTraits;

namespace
{

TEST(ParticleVertexDeclarationTest, RecordsSizesAndHashFollowTheMaskAndPointFlag)
{
    struct Case
    {
        int32_t mask;
        bool point;
        int32_t records;
        int32_t vertexBytes;
        int32_t recordWords;
    };
    const Case cases[] = {
        {0, false, 5, 60, 13}, {0, true, 4, 52, 13},   {30, false, 9, 100, 23}, {31, false, 9, 100, 23},
        {2, false, 6, 76, 17}, {4, false, 6, 76, 17},  {8, false, 6, 64, 14},   {16, true, 5, 56, 14},
        {6, true, 6, 84, 21},  {24, false, 7, 68, 15},
    };
    for (const Case& c : cases)
    {
        ParticleVertexDeclaration declaration;
        declaration.Build(c.mask, c.point);
        EXPECT_EQ(declaration.mCount, c.records) << c.mask << " " << c.point;
        EXPECT_EQ(declaration.GetVertexSize(), c.vertexBytes) << c.mask << " " << c.point;
        EXPECT_EQ(ParticleVertexRecordWords(c.mask), c.recordWords) << c.mask;
        EXPECT_EQ(declaration.mHash, declaration.ComputeHash());
        // Unused records keep (0, -1, 0).
        for (int32_t i = declaration.mCount; i < ParticleVertexDeclaration::kMaxAttributes; ++i)
        {
            EXPECT_EQ(declaration.mAttributes[i].mFormat, 0);
            EXPECT_EQ(declaration.mAttributes[i].mKind, -1);
            EXPECT_EQ(declaration.mAttributes[i].mIndex, 0);
        }
    }
}

TEST(ParticleVertexDeclarationTest, SpriteDeclarationIsPositionTangentTwoColoursAndTheCorner)
{
    ParticleVertexDeclaration declaration;
    declaration.Build(0, false);
    const int32_t expected[5][3] = {{4, 0, 0}, {4, 2, 0}, {4, 5, 1}, {38, 5, 0}, {2, 6, 0}};
    ASSERT_EQ(declaration.mCount, 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(declaration.mAttributes[i].mFormat, expected[i][0]) << i;
        EXPECT_EQ(declaration.mAttributes[i].mKind, expected[i][1]) << i;
        EXPECT_EQ(declaration.mAttributes[i].mIndex, expected[i][2]) << i;
    }
    EXPECT_EQ(declaration.mHash, 0x393543e0u);
}

TEST(ParticleVertexDeclarationTest, LitFacingStripDeclarationAppendsInBitOrder)
{
    ParticleVertexDeclaration declaration;
    declaration.Build(31, false);
    const int32_t expected[9][3] = {{4, 0, 0}, {4, 2, 0}, {4, 5, 1}, {38, 5, 0}, {4, 1, 0},
                                    {4, 1, 1}, {1, 6, 1}, {1, 6, 2}, {2, 6, 0}};
    ASSERT_EQ(declaration.mCount, 9);
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(declaration.mAttributes[i].mFormat, expected[i][0]) << i;
        EXPECT_EQ(declaration.mAttributes[i].mKind, expected[i][1]) << i;
        EXPECT_EQ(declaration.mAttributes[i].mIndex, expected[i][2]) << i;
    }
}

ParticleBucketKey KeyOf(int32_t geometry, bool faceDirection, bool lighting, bool twist = false)
{
    ParticleBucketKey key;
    key.mGeometryType = geometry;
    key.mbPPFaceDirection = faceDirection;
    key.mbLightingEnable = lighting;
    key.mbTwist = twist;
    return key;
}

TEST(ParticleBucketFactoryTest, ADirect3DLikeDeviceMakesFourteenMasks)
{
    std::set<int32_t> masks;
    for (int32_t geometry = eParticleGeometry_Sprite; geometry <= eParticleGeometry_StripFacing; ++geometry)
        for (bool face : {false, true})
            for (bool lit : {false, true})
                masks.insert(ComputeParticleFeatureMask(KeyOf(geometry, face, lit), kDirect3DLikeDevice));
    EXPECT_EQ(masks, (std::set<int32_t>{0, 2, 4, 6, 10, 12, 14, 16, 18, 20, 22, 26, 28, 30}));
}

TEST(ParticleBucketFactoryTest, MaskBitsFollowTheKeyAndTheDevice)
{
    struct Case
    {
        int32_t geometry;
        bool face;
        bool lit;
        ParticleDeviceTraits device;
        int32_t expected;
    };
    const ParticleDeviceTraits noVertexTexture{0, true, 0};
    const ParticleDeviceTraits belowLevel7{1u << 13, false, 0};
    const Case cases[] = {
        {eParticleGeometry_Sprite, false, false, noVertexTexture, 1},
        {eParticleGeometry_Strip, true, true, noVertexTexture, 31},
        {eParticleGeometry_StripFacing, false, false, noVertexTexture, 11},
        {eParticleGeometry_Streak, false, true, belowLevel7, 2},
        {eParticleGeometry_Quad, true, true, kDirect3DLikeDevice, 22},
        {eParticleGeometry_Strip, false, false, kDirect3DLikeDevice, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeParticleFeatureMask(KeyOf(c.geometry, c.face, c.lit), c.device), c.expected)
            << c.geometry << c.face << c.lit;
}

TEST(ParticleBucketFactoryTest, PointFlagNeedsCapability12AndNoTwistedQuadOrStrip)
{
    struct Case
    {
        int32_t geometry;
        bool twist;
        uint32_t capabilities;
        bool expected;
    };
    const uint32_t points = 1u << 12;
    const Case cases[] = {
        {eParticleGeometry_Sprite, false, points, true},       {eParticleGeometry_Sprite, true, points, true},
        {eParticleGeometry_Quad, false, points, true},         {eParticleGeometry_Quad, true, points, false},
        {eParticleGeometry_Streak, true, points, true},        {eParticleGeometry_Strip, false, points, false},
        {eParticleGeometry_StripFacing, false, points, false}, {eParticleGeometry_Sprite, false, 1u << 13, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeParticlePointFlag(KeyOf(c.geometry, false, false, c.twist), {c.capabilities, true, 0}),
                  c.expected)
            << c.geometry << c.twist;
}

TEST(ParticleBucketFactoryTest, TheFactoryConstructsTheClassOfTheMaskWithACopyOfTheKey)
{
    for (uint32_t capabilities : {0u, 1u << 13, (1u << 13) | (1u << 12)})
        for (int32_t geometry = eParticleGeometry_Sprite; geometry <= eParticleGeometry_StripFacing; ++geometry)
            for (bool face : {false, true})
                for (bool lit : {false, true})
                {
                    const ParticleDeviceTraits device{capabilities, true, 0};
                    ScopedDeviceTraits scoped(device);
                    ParticleBucketKey key = KeyOf(geometry, face, lit);
                    key.miRenderLayer = 7;
                    std::unique_ptr<ParticleBucket> bucket(CreateParticleBucket(key, nullptr));
                    ASSERT_NE(bucket, nullptr);
                    const int32_t mask = ComputeParticleFeatureMask(key, device);
                    const bool point = ComputeParticlePointFlag(key, device);
                    EXPECT_EQ(bucket->GetFeatureMask(), mask);
                    EXPECT_EQ(bucket->mbPointFlag, point);
                    ParticleVertexDeclaration expected;
                    expected.Build(mask, point);
                    EXPECT_EQ(bucket->mVertexDeclaration.mCount, expected.mCount);
                    EXPECT_EQ(bucket->mVertexDeclaration.mHash, expected.mHash);
                    EXPECT_EQ(bucket->mKey.miRenderLayer, 7);
                    EXPECT_TRUE(bucket->mKey == key);
                    EXPECT_EQ(bucket->GetParticleCount(), 0);
                    EXPECT_EQ(bucket->mIdleTime, 0.0f);
                    EXPECT_EQ(bucket->mEmitterCount, 0);
                }
}

TEST(ParticleBucketClassesTest, EntryLayoutsBySizeAndDefaults)
{
    EXPECT_EQ(sizeof(ParticleBucketImpl<0>::ParticleEntry), 104u);
    EXPECT_EQ(sizeof(ParticleBucketImpl<3>::ParticleEntry), 104u);
    EXPECT_EQ(sizeof(ParticleBucketImpl<12>::ParticleEntry), 160u);
    EXPECT_EQ(sizeof(ParticleBucketImpl<31>::ParticleEntry), 176u);
    EXPECT_EQ(alignof(ParticleBucketImpl<31>::ParticleEntry), 16u);

    const ParticleBucketImpl<0>::ParticleEntry planar;
    EXPECT_EQ(planar.mColor, Color(0, 0, 0, 1));
    EXPECT_EQ(planar.mPropertyAnimation, 0.0f);
    EXPECT_EQ(planar.mpEmitterState.Get(), nullptr);
    const ParticleBucketImpl<7>::ParticleEntry oriented;
    EXPECT_EQ(oriented.mOrientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(oriented.mBaseOrientation, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(oriented.mAngularVelocity, Vector3());
    EXPECT_EQ(oriented.mPropertyAnimation, 0);
    EXPECT_EQ(oriented.mColor.a, 1.0f);
}

TEST(ParticleBucketClassesTest, IntegrateRotationTurnsByTheEulerIncrementOnTheRight)
{
    ParticleBucketImpl<4>::ParticleEntry entry;
    QuaternionFromEuler(entry.mOrientation, 0.3f, 0.0f, 0.0f);
    entry.mAngularVelocity = Vector3(0.0f, 2.0f, 0.0f);
    Quaternion increment;
    QuaternionFromEuler(increment, 0.0f, 0.5f, 0.0f);
    Quaternion expected = entry.mOrientation * increment;
    expected.Normalize();
    entry.IntegrateRotation(0.25f);
    EXPECT_FLOAT_EQ(entry.mOrientation.x, expected.x);
    EXPECT_FLOAT_EQ(entry.mOrientation.y, expected.y);
    EXPECT_FLOAT_EQ(entry.mOrientation.z, expected.z);
    EXPECT_FLOAT_EQ(entry.mOrientation.w, expected.w);
    // The increment goes on the right: not the same as turning first about y.
    Quaternion left = increment;
    Quaternion start;
    QuaternionFromEuler(start, 0.3f, 0.0f, 0.0f);
    left = increment * start;
    left.Normalize();
    const float apart = std::fabs(left.x - entry.mOrientation.x) + std::fabs(left.y - entry.mOrientation.y) +
                        std::fabs(left.z - entry.mOrientation.z) + std::fabs(left.w - entry.mOrientation.w);
    EXPECT_GT(apart, 1e-3f);
}

} // namespace
