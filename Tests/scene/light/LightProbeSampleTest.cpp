// Sampling light probe data: the containing cell's probes weighted by the point's weights, the
// search starting at the record's previous cell, and the zero answer for what finds no cell.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/light/LightProbeData.h"
#include "scene/light/LightProbeTestMesh.h"

namespace
{
using LightProbeTest::StoredValue;

float Decoded(int32_t probe, int channel, int i)
{
    return static_cast<float>(StoredValue(probe, channel, i)) * LightProbeData::kCoefficientScale;
}

void ExpectAllZero(const LightProbeSample& sample)
{
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sample.mCoefficients[i][c], 0.0f) << i << " " << c;
}

class LightProbeSampleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LightProbeTest::BuildSingleCell(mData)); }
    LightProbeData mData;
};
} // namespace

TEST(LightProbeSampleRecord, FreshRecordAndEmptyDataGiveZeroLighting)
{
    LightProbeSample sample;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(sample.mCoefficients[i][0], 0.0f);
        EXPECT_EQ(sample.mCoefficients[i][3], 1.0f);
    }
    EXPECT_EQ(sample.mTetrahedron, -1);
    EXPECT_EQ(sample.mWeights[0] + sample.mWeights[1] + sample.mWeights[2] + sample.mWeights[3], 0.0f);

    LightProbeData empty;
    EXPECT_EQ(empty.mVersion, 0);
    EXPECT_EQ(empty.mpProbes, nullptr);
    EXPECT_EQ(empty.mProbeBlockSize, 0);
    empty.Sample(Vector3(1, 2, 3), sample);
    ExpectAllZero(sample);
    EXPECT_EQ(sample.mTetrahedron, -1);
}

TEST_F(LightProbeSampleTest, InteriorPointSumsItsFourProbesByBarycentricWeight)
{
    const Vector3 p(0.1f, 0.2f, 0.3f);
    const float expectedWeights[4] = {1.0f - p.x - p.y - p.z, p.x, p.y, p.z};
    LightProbeSample sample;
    mData.Sample(p, sample);
    EXPECT_EQ(sample.mTetrahedron, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(sample.mWeights[k], expectedWeights[k], 1e-6f) << k;
    for (int i = 0; i < 9; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            float expected = 0.0f;
            for (int k = 0; k < 4; ++k)
                expected += expectedWeights[k] * Decoded(k, c, i);
            EXPECT_NEAR(sample.mCoefficients[i][c], expected, 1e-4f) << i << " " << c;
        }
        EXPECT_EQ(sample.mCoefficients[i][3], 0.0f);
    }
}

TEST_F(LightProbeSampleTest, PointOnAVertexGivesThatProbe)
{
    for (int32_t v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        LightProbeSample sample;
        mData.Sample(LightProbeTest::kCorners[v], sample);
        for (int i = 0; i < 9; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sample.mCoefficients[i][c], Decoded(v, c, i), 1e-4f);
    }
}

TEST_F(LightProbeSampleTest, OutsidePointIsLitByTheThreeProbesOfItsHullFace)
{
    // (2, 2, 2) lies beyond the face opposite corner 0: hull cell 1, corners 1, 2, 3.
    LightProbeSample sample;
    sample.mTetrahedron = 3;
    mData.Sample(Vector3(2, 2, 2), sample);
    ASSERT_EQ(sample.mTetrahedron, 1);
    EXPECT_EQ(sample.mWeights[3], 0.0f);
    EXPECT_NEAR(sample.mWeights[0] + sample.mWeights[1] + sample.mWeights[2], 1.0f, 1e-5f);
    const int* face = LightProbeTest::kFaces[0];
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
        {
            float expected = 0.0f;
            for (int k = 0; k < 3; ++k)
                expected += std::max(sample.mWeights[k], 0.0f) * Decoded(face[k], c, i);
            EXPECT_NEAR(sample.mCoefficients[i][c], expected, 1e-4f) << i << " " << c;
        }
}

TEST_F(LightProbeSampleTest, FullScaleCoefficientsDecodeToPlusAndMinusThirtyTwo)
{
    struct Case
    {
        int16_t mStored;
        float mValue;
    };
    for (const Case& c : {Case{32767, 32.0f}, Case{-32767, -32.0f}, Case{0, 0.0f}})
    {
        SCOPED_TRACE(c.mStored);
        for (int i = 0; i < 9; ++i)
            mData.mpProbes[1].mRed[i] = c.mStored;
        LightProbeSample sample;
        mData.Sample(LightProbeTest::kCorners[1], sample);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(sample.mCoefficients[i][0], c.mValue, 1e-5f);
    }
}

TEST_F(LightProbeSampleTest, PointsThatAreNoNumberGiveZeroAndKeepThePreviousCell)
{
    LightProbeSample sample;
    mData.Sample(Vector3(0.1f, 0.1f, 0.1f), sample);
    ASSERT_EQ(sample.mTetrahedron, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vector3& p : {Vector3(nan, 0, 0), Vector3(nan, nan, nan), Vector3(inf, inf, inf), Vector3(-inf, 0, 0)})
    {
        for (int32_t start : {-1, 0, 2, 4, 99})
        {
            SCOPED_TRACE(start);
            sample.mTetrahedron = start;
            mData.Sample(p, sample);
            ExpectAllZero(sample);
            EXPECT_EQ(sample.mTetrahedron, start);
        }
    }
}

TEST_F(LightProbeSampleTest, CornersWithoutProbeRecordsGiveZeroLighting)
{
    // The mesh stays, the probe records go: no corner of any cell has a record to read.
    mData.FreeProbes();
    LightProbeSample sample;
    mData.Sample(Vector3(0.1f, 0.2f, 0.3f), sample);
    ExpectAllZero(sample);
    EXPECT_EQ(sample.mTetrahedron, -1);
}

TEST_F(LightProbeSampleTest, ACellNamingAVertexOutsideTheMeshGivesZeroLighting)
{
    mData.mTetrahedralMeshData.mpTetrahedra[0].mCorners[3] = 60000;
    mData.mTetrahedralMeshData.mpTetrahedra[0].mCorners[1] = 4;
    LightProbeSample sample;
    mData.Sample(Vector3(0.1f, 0.2f, 0.3f), sample);
    ExpectAllZero(sample);
    EXPECT_EQ(sample.mTetrahedron, -1);
}

TEST(LightProbeSampleGrid, EverySearchEndsInTheCellThatHoldsThePoint)
{
    LightProbeData data;
    ASSERT_TRUE(LightProbeTest::BuildGrid(data, 4));
    LightProbeSample sample;
    for (int step = 0; step < 200; ++step)
    {
        const float t = static_cast<float>(step) / 200.0f;
        const Vector3 p(0.1f + 3.8f * t, 3.9f - 3.7f * t, 0.3f + 3.4f * t * t);
        data.Sample(p, sample);
        ASSERT_GE(sample.mTetrahedron, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_GE(sample.mWeights[k], -1e-5f) << step;
        EXPECT_NEAR(sample.mWeights[0] + sample.mWeights[1] + sample.mWeights[2] + sample.mWeights[3], 1.0f, 1e-4f);
    }
}

TEST(LightProbeLegacyPacking, LegacyCoefficientsClampToTheStoredRange)
{
    struct Case
    {
        float mValue;
        int16_t mStored;
    };
    const Case cases[] = {
        {40.0f, 32767},
        {-40.0f, -32767},
        {32.0f, 32767},
        {1.0f, 1023},
        {-1.0f, -1023},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(LightProbeData::PackLegacyCoefficient(c.mValue), c.mStored);
    }
    LightProbeData::ProbeSH probe;
    for (int i = 0; i < 9; ++i)
    {
        probe.mRed[i] = 40.0f;
        probe.mGreen[i] = -40.0f;
        probe.mBlue[i] = static_cast<float>(i);
    }
    const LightProbeData::PackedProbe packed = LightProbeData::PackLegacyProbe(probe);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(packed.mRed[i], 32767);
        EXPECT_EQ(packed.mGreen[i], -32767);
        EXPECT_EQ(packed.mBlue[i], static_cast<int16_t>(static_cast<float>(i) * 0.03125f * 32767.0f));
    }
    EXPECT_EQ(packed.mPad, 0);
}

TEST(LightProbeLegacyPacking, LegacyCellsTakeMatrixColumnsAndLowIndexBits)
{
    LightProbeData::Tetrahedra legacy;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            legacy.mMatrix.m[r][c] = static_cast<float>(4 * r + c);
    const int points[4] = {3, 7, -2, -1};
    for (int k = 0; k < 4; ++k)
    {
        legacy.mPointIndex[k] = points[k];
        legacy.mNeighbourIndex[k] = 10 + k;
    }
    const TetrahedralMeshData::Tetrahedron cell = LightProbeData::ConvertLegacyTetrahedron(legacy);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(cell.mRows[k][r], static_cast<float>(4 * r + k)) << k << " " << r;
    EXPECT_EQ(cell.mCorners[0], 3);
    EXPECT_EQ(cell.mCorners[1], 7);
    EXPECT_EQ(cell.mCorners[2], 0xFFFE);
    EXPECT_EQ(cell.mCorners[3], 0xFFFF);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cell.mNeighbours[k], 10 + k);
}
