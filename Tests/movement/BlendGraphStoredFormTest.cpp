// A blend graph's stored form: members, version 4 on writing, the geometry after them by its
// dimension (keys, triangles), older graphs taking their geometry dimension from their parameter
// count, padded dampening constants, and refused geometry.

#include "BlendGraphFixture.h"

#include "movement/BlendGraphSerialize.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
class BlendGraphStoredFormTest : public blendtest::BlendGraphFixture
{
};

// Writes the graph's members and geometry bool as a graph of an older version would have.
Bytes WriteOlderGraph(BlendGraph& graph, int32_t version)
{
    graph.mVersion = version;
    return WriteStreamWith([&](MetaStream& stream) {
        int32_t result =
            MetaOperation_SerializeDefault(&graph, GetMetaClassDescription<BlendGraph>(), nullptr, &stream);
        bool none = false;
        stream.SerializeBool(&none);
        return result;
    });
}
} // namespace

TEST_F(BlendGraphStoredFormTest, AKeyGraphComesBackWithItsGeometryAndVersion4)
{
    std::unique_ptr<BlendGraph> graph(MakeKeyGraph({{0.0f, 0}, {1.5f, 1}}, false));
    graph->mEntries.Push(MakeEntry(Handle<Animation>(), 1.25f, {{0.0f, 0x10000}, {0.5f, 0x8, 0x1}}));
    graph->mComment = "walk";
    graph->mDampen = true;
    graph->mfTimeScale = 1.5f;
    int32_t written = 0;
    const Bytes bytes = WriteObject(*graph, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);
    EXPECT_EQ(graph->mVersion, kBlendGraphStoredVersion);

    BlendGraph loaded;
    ASSERT_EQ(ReadObject(bytes, loaded), eMetaOp_Succeed);
    EXPECT_EQ(loaded.mVersion, 4);
    EXPECT_EQ(loaded.mNumDimensions, 1);
    EXPECT_EQ(loaded.mNumGeometryDimensions, 1);
    EXPECT_EQ(loaded.mBlendGraphType.mVal, BlendGraph::eBlendgraph_NonLooping);
    EXPECT_TRUE(loaded.mDampen);
    EXPECT_EQ(loaded.mfTimeScale, 1.5f);
    EXPECT_EQ(loaded.mComment, String("walk"));
    ASSERT_EQ(loaded.mEntries.GetSize(), 1);
    const BlendEntry& entry = loaded.mEntries[0];
    EXPECT_EQ(entry.mfAnimOrChoreLength, 1.25f);
    ASSERT_EQ(entry.mCorrespondencePoints.GetSize(), 2);
    EXPECT_EQ(entry.mCorrespondencePoints[1].mFlags.mFlags, 0x8u);
    EXPECT_EQ(entry.mCorrespondencePoints[1].mSteeringFlags.mFlags, 0x1u);
    ASSERT_NE(loaded.mpGeometry, nullptr);
    ASSERT_EQ(loaded.mpGeometry->mKeys.GetNumKeys(), 2);
    EXPECT_EQ(loaded.mpGeometry->mKeys.mSamples[1].mTime, 1.5f);
    EXPECT_EQ(loaded.mpGeometry->mKeys.mSamples[1].mValue, 1);
}

TEST_F(BlendGraphStoredFormTest, ATriangleGraphComesBackAndBadTrianglesAreRefused)
{
    std::unique_ptr<BlendGraph> graph(MakeTriangleGraph());
    const Bytes bytes = WriteObject(*graph);
    BlendGraph loaded;
    ASSERT_EQ(ReadObject(bytes, loaded), eMetaOp_Succeed);
    ASSERT_NE(loaded.mpGeometry, nullptr);
    const DelaunayTriangleSet& triangles = loaded.mpGeometry->mTriangles;
    ASSERT_EQ(triangles.mTriCount, 1);
    EXPECT_EQ(triangles.mpTriangles[0].mCorners[2], 2);
    EXPECT_EQ(triangles.mpVertices[1].x, 1.0f);

    // A corner past the vertices: the graph is refused and keeps no geometry.
    auto& stored = const_cast<DelaunayTriangleSet&>(graph->mpGeometry->mTriangles);
    stored.mpTriangles[0].mCorners[1] = 7;
    BlendGraph refused;
    EXPECT_NE(ReadObject(WriteObject(*graph), refused), eMetaOp_Succeed);
    EXPECT_EQ(refused.mpGeometry, nullptr);
}

TEST_F(BlendGraphStoredFormTest, DampeningConstantsArePaddedToTheAxesUsed)
{
    const struct
    {
        int32_t dimensions;
        std::vector<float> constants;
    } cases[] = {{1, {6.0f}}, {2, {6.0f, 2.0f}}, {3, {6.0f, 2.0f, 2.0f}}, {5, {6.0f, 2.0f, 2.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dimensions);
        BlendGraph graph;
        graph.mNumDimensions = c.dimensions;
        BlendGraph loaded;
        ASSERT_EQ(ReadObject(WriteObject(graph), loaded), eMetaOp_Succeed);
        std::vector<float> constants;
        for (int32_t i = 0; i < loaded.mDampeningConstants.GetSize(); ++i)
            constants.push_back(loaded.mDampeningConstants[i]);
        EXPECT_EQ(constants, c.constants);
        EXPECT_EQ(graph.mDampeningConstants.GetSize(), static_cast<int32_t>(c.constants.size()));
    }
}

TEST_F(BlendGraphStoredFormTest, AnOlderGraphTakesItsGeometryDimensionFromItsParameters)
{
    BlendGraph older;
    older.mNumDimensions = 2;
    older.mNumGeometryDimensions = 0;
    BlendGraph loaded;
    ASSERT_EQ(ReadObject(WriteOlderGraph(older, 3), loaded), eMetaOp_Succeed);
    EXPECT_EQ(loaded.mVersion, 3);
    EXPECT_EQ(loaded.mNumGeometryDimensions, 2);
    EXPECT_EQ(loaded.mpGeometry, nullptr);
}
