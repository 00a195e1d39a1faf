// Walk boxes: their described records, the stored bytes, what a read makes of quads (triangle
// pairs, shared vertices, neighbours, corner scales) and the reads it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/SceneContainers.h"
#include "scene/WalkBoxes.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
std::vector<std::string> WalkBoxMembers(MetaClassDescription* d)
{
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str() + ":" +
                          std::to_string(m->mFlags));
    return members;
}

void AddWalkBoxVert(WalkBoxes& boxes, const Vector3& position)
{
    boxes.mVerts.AddDefault()->mPos = position;
}

void AddWalkBoxQuad(WalkBoxes& boxes, int a, int b, int c, int d)
{
    WalkBoxes::Quad* quad = boxes.mQuads.AddDefault();
    quad->mVerts[0] = a;
    quad->mVerts[1] = b;
    quad->mVerts[2] = c;
    quad->mVerts[3] = d;
}

// Writes `boxes` with the engine's writer and reads the bytes into `read`.
int32_t WalkBoxRoundTrip(WalkBoxes& boxes, WalkBoxes& read)
{
    int32_t written = 0;
    const Bytes bytes = WriteObject(boxes, &written);
    if (written != eMetaOp_Succeed)
        return written;
    return ReadObject(bytes, read);
}

// A grid of w x h unit quads on the ground, vertices listed row by row.
WalkBoxes WalkBoxGrid(int w, int h)
{
    WalkBoxes boxes;
    for (int z = 0; z <= h; ++z)
        for (int x = 0; x <= w; ++x)
            AddWalkBoxVert(boxes, Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
        {
            const int a = z * (w + 1) + x;
            AddWalkBoxQuad(boxes, a, a + 1, a + w + 1, a + w + 2);
        }
    return boxes;
}

// The neighbour rule stated pair by pair: every edge takes the last other triangle (in index
// order) with an edge joining the same two vertices; its clearance is half its length with a
// neighbour, 0 without.
void ExpectPairwiseNeighbours(const WalkBoxes& boxes)
{
    const int32_t count = boxes.mTris.GetSize();
    for (int32_t t = 0; t < count; ++t)
        for (int l = 0; l < 3; ++l)
        {
            const WalkBoxes::Edge& e = boxes.mTris[t].mEdgeInfo[l];
            int32_t dest = -1;
            int32_t destEdge = -1;
            for (int32_t u = 0; u < count; ++u)
                for (int k = 0; u != t && k < 3; ++k)
                {
                    const WalkBoxes::Edge& f = boxes.mTris[u].mEdgeInfo[k];
                    if ((f.mV1 == e.mV1 && f.mV2 == e.mV2) || (f.mV1 == e.mV2 && f.mV2 == e.mV1))
                    {
                        dest = u;
                        destEdge = k;
                    }
                }
            SCOPED_TRACE(std::to_string(t) + "/" + std::to_string(l));
            EXPECT_EQ(e.mEdgeDest, dest);
            EXPECT_EQ(e.mFlags, dest >= 0 ? WalkBoxes::eEdgeFlag_HasNeighbour : 0u);
            const float length = (boxes.mVerts[e.mV2].mPos - boxes.mVerts[e.mV1].mPos).Length();
            EXPECT_EQ(e.mMaxRadius, dest >= 0 ? 0.5f * length : 0.0f);
            if (dest >= 0)
            {
                EXPECT_EQ(e.mEdgeDestEdge, destEdge);
            }
        }
}
} // namespace

TEST(WalkBoxesStoredFormTest, RecordsListTheirMembersInStoredOrder)
{
    struct Case
    {
        MetaClassDescription* description;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {GetMetaClassDescription<WalkBoxes>(),
         {"mName:String:0", "mTris:DCArray<WalkBoxes::Tri>:0", "mVerts:DCArray<WalkBoxes::Vert>:0",
          "mNormals:DCArray<Vector3>:0", "mQuads:DCArray<WalkBoxes::Quad>:32"}},
        {GetMetaClassDescription<WalkBoxes::Tri>(),
         {"mFootstepMaterial:SoundFootsteps::EnumMaterial:0", "mFlags:Flags:0", "mNormal:int32:0", "mQuadBuddy:int32:0",
          "mMaxRadius:float:0", "mVerts:SArray<int,3>:0", "mEdgeInfo:SArray<WalkBoxes::Edge,3>:0",
          "mVertOffsets:SArray<int,3>:0", "mVertScales:SArray<float,3>:0"}},
        {GetMetaClassDescription<WalkBoxes::Edge>(),
         {"mV1:int32:0", "mV2:int32:0", "mEdgeDest:int32:0", "mEdgeDestEdge:int32:0", "mEdgeDir:int32:0",
          "mMaxRadius:float:0"}},
        {GetMetaClassDescription<WalkBoxes::Vert>(), {"mFlags:Flags:0", "mPos:Vector3:0"}},
        {GetMetaClassDescription<WalkBoxes::Quad>(), {"mVerts:SArray<int,4>:0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description->GetName().c_str());
        EXPECT_EQ(WalkBoxMembers(c.description), c.members);
    }
    MetaClassDescription* boxes = GetMetaClassDescription<WalkBoxes>();
    EXPECT_STREQ(boxes->mpExt, "wbox");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("wbox"), boxes);
    for (MetaClassDescription* array :
         {GetMetaClassDescription<DCArray<WalkBoxes::Tri>>(), GetMetaClassDescription<DCArray<WalkBoxes::Vert>>(),
          GetMetaClassDescription<DCArray<WalkBoxes::Quad>>(), GetMetaClassDescription<SArray<WalkBoxes::Edge, 3>>()})
        EXPECT_EQ(FindMetaClassDescription(array->GetName()), array) << array->GetName().c_str();
}

TEST(WalkBoxesStoredFormTest, NewTrianglesTakeTheirDefaults)
{
    DCArray<WalkBoxes::Tri> tris;
    MetaClassDescription* d = GetMetaClassDescription<WalkBoxes::Tri>();
    auto* made = static_cast<WalkBoxes::Tri*>(d->New());
    for (WalkBoxes::Tri* tri : {tris.AddDefault(), made})
    {
        ASSERT_NE(tri, nullptr);
        EXPECT_EQ(tri->mFootstepMaterial.mVal, 1);
        EXPECT_EQ(tri->mFlags.mFlags, 0u);
        EXPECT_EQ(tri->mNormal, -1);
        EXPECT_EQ(tri->mQuadBuddy, -1);
        EXPECT_EQ(tri->mMaxRadius, 0.0f);
        for (const WalkBoxes::Edge& edge : tri->mEdgeInfo)
            EXPECT_EQ(edge.mFlags, 0u);
    }
    d->Delete(made);
}

TEST(WalkBoxesStoredFormTest, AQuadBecomesTwoTrianglesSharingItsDiagonal)
{
    WalkBoxes boxes;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 1)})
        AddWalkBoxVert(boxes, p);
    AddWalkBoxQuad(boxes, 0, 1, 2, 3);
    WalkBoxes read;
    ASSERT_EQ(WalkBoxRoundTrip(boxes, read), eMetaOp_Succeed);

    EXPECT_EQ(read.mQuads.GetSize(), 0);
    ASSERT_EQ(read.mVerts.GetSize(), 4);
    ASSERT_EQ(read.mTris.GetSize(), 2);
    const int expected[2][3] = {{0, 1, 2}, {3, 2, 1}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read.mTris[t].mVerts[i], expected[t][i]) << t << "/" << i;
    // Only the diagonal b-c (edge 1 of each) has a neighbour.
    for (int t = 0; t < 2; ++t)
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(read.mTris[t].mEdgeInfo[l].mFlags, l == 1 ? 0x2u : 0u) << t << "/" << l;
    EXPECT_EQ(read.mTris[0].mEdgeInfo[1].mEdgeDest, 1);
    EXPECT_EQ(read.mTris[0].mEdgeInfo[1].mEdgeDestEdge, 1);
    EXPECT_EQ(read.mTris[1].mEdgeInfo[1].mEdgeDest, 0);
    // Right angle at a, half right angles at b and c.
    EXPECT_FLOAT_EQ(read.mTris[0].mVertScales[0], 1.4142136f);
    EXPECT_FLOAT_EQ(read.mTris[0].mVertScales[1], 2.6131259f);
    EXPECT_FLOAT_EQ(read.mTris[0].mVertScales[2], 2.6131259f);
    EXPECT_EQ(read.mTris[0].mFlags.mFlags, 0u);
    // Derived indices point into the rebuilt pool of unit vectors.
    const Vector3& normal = read.mNormals[read.mTris[0].mNormal];
    EXPECT_FLOAT_EQ(std::fabs(normal.y), 1.0f);
    const Vector3& bisector = read.mNormals[read.mTris[0].mVertOffsets[0]];
    EXPECT_FLOAT_EQ(bisector.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(bisector.z, std::sqrt(0.5f));
}

TEST(WalkBoxesStoredFormTest, ThePoolHoldsEachUnitVectorOnceAndEachIndexNamesItsOwn)
{
    // A floor with a raised corner: edges along and against both axes, diagonals, and slopes.
    WalkBoxes grid = WalkBoxGrid(4, 3);
    grid.mVerts[6].mPos.y = 0.5f;
    WalkBoxes read;
    ASSERT_EQ(WalkBoxRoundTrip(grid, read), eMetaOp_Succeed);
    const auto sameBits = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; };
    for (int32_t i = 0; i < read.mNormals.GetSize(); ++i)
        for (int32_t j = 0; j < i; ++j)
            EXPECT_FALSE(sameBits(read.mNormals[i], read.mNormals[j])) << i << " repeats " << j;
    for (int32_t t = 0; t < read.mTris.GetSize(); ++t)
        for (int l = 0; l < 3; ++l)
        {
            const WalkBoxes::Edge& e = read.mTris[t].mEdgeInfo[l];
            Vector3 direction = read.mVerts[e.mV2].mPos - read.mVerts[e.mV1].mPos;
            direction.Normalize();
            ASSERT_GE(e.mEdgeDir, 0);
            ASSERT_LT(e.mEdgeDir, read.mNormals.GetSize());
            EXPECT_TRUE(sameBits(read.mNormals[e.mEdgeDir], direction)) << t << "/" << l;
        }
}

TEST(WalkBoxesStoredFormTest, ALoadedWalkBoxWritesWithoutQuadsAndRoundTripsByteForByte)
{
    WalkBoxes grid = WalkBoxGrid(3, 2);
    grid.mName = "floor.wbox";
    WalkBoxes loaded;
    ASSERT_EQ(WalkBoxRoundTrip(grid, loaded), eMetaOp_Succeed);
    EXPECT_EQ(loaded.mName, String("floor.wbox"));
    EXPECT_EQ(loaded.mVerts.GetSize(), 12);
    EXPECT_EQ(loaded.mTris.GetSize(), 12);

    int32_t result = 0;
    const Bytes first = WriteObject(loaded, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    WalkBoxes again;
    ASSERT_EQ(ReadObject(first, again), eMetaOp_Succeed);
    const Bytes second = WriteObject(again, &result);
    EXPECT_EQ(first, second);
    // A triangle: the material's block (its size word and the wrapper's own bytes), four plain
    // words, then four blocks (each with its 4-byte size); an edge stores six words, not its flags.
    SoundFootsteps::EnumMaterial material;
    const size_t materialBytes = 4 + DefaultSection(WriteObject(material, &result)).size();
    const size_t triangleBytes = materialBytes + 4 * 4 + (4 + 12) + (4 + 3 * 6 * 4) + (4 + 12) + (4 + 12);
    const size_t name = 4 + 4 + 10;
    const size_t tris = 4 + 4 + 12 * triangleBytes;
    const size_t verts = 4 + 4 + 12 * 16;
    const size_t normals = 4 + 4 + static_cast<size_t>(again.mNormals.GetSize()) * 12;
    const size_t quads = 4 + 4;
    EXPECT_EQ(DefaultSection(first).size(), name + tris + verts + normals + quads);
}

TEST(WalkBoxesStoredFormTest, QuadsShareCornersAndLinkAsComparingEveryPairWould)
{
    WalkBoxes grid = WalkBoxGrid(2, 2);
    // A stored triangle on the first quad's diagonal 1-3 makes that edge shared by three.
    grid.mTris.AddDefault();
    grid.mTris[0].mVerts[0] = 3;
    grid.mTris[0].mVerts[1] = 1;
    grid.mTris[0].mVerts[2] = 5;
    WalkBoxes read;
    ASSERT_EQ(WalkBoxRoundTrip(grid, read), eMetaOp_Succeed);
    EXPECT_EQ(read.mVerts.GetSize(), 9);
    ASSERT_EQ(read.mTris.GetSize(), 9);
    // The stored triangle comes first, the quads' pairs after it.
    EXPECT_EQ(read.mTris[0].mVerts[2], 5);
    EXPECT_EQ(read.mTris[1].mVerts[0], 0);
    ExpectPairwiseNeighbours(read);

    // Adding the same triangles one by one (rebuilding after each) gives the same records.
    WalkBoxes added;
    for (int32_t i = 0; i < read.mVerts.GetSize(); ++i)
        added.FindOrAddVertex(read.mVerts[i].mPos, false);
    for (int32_t t = 0; t < read.mTris.GetSize(); ++t)
    {
        const SArray<int, 3>& v = read.mTris[t].mVerts;
        ASSERT_EQ(added.AddTriangle(read.mVerts[v[0]].mPos, read.mVerts[v[1]].mPos, read.mVerts[v[2]].mPos, true), t);
    }
    ASSERT_EQ(added.mVerts.GetSize(), read.mVerts.GetSize());
    ASSERT_EQ(added.mNormals.GetSize(), read.mNormals.GetSize());
    int32_t written = 0;
    EXPECT_EQ(WriteObject(added, &written), WriteObject(read, &written));
}

TEST(WalkBoxesStoredFormTest, ZeroAreaTrianglesHaveInfiniteScalesAndTheDegenerateFlag)
{
    struct Case
    {
        const char* name;
        Vector3 a, b, c;
    };
    const Case cases[] = {
        {"collinear", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)},
        {"two corners coincide", Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0)},
        {"a point", Vector3(3, 1, 2), Vector3(3, 1, 2), Vector3(3, 1, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WalkBoxes boxes;
        const int32_t t = boxes.AddTriangle(c.a, c.b, c.c, false);
        ASSERT_EQ(t, 0);
        const WalkBoxes::Tri& tri = boxes.mTris[t];
        EXPECT_FALSE(std::isnan(tri.mMaxRadius));
        bool anyInfinite = false;
        for (float scale : tri.mVertScales)
        {
            EXPECT_FALSE(std::isnan(scale));
            anyInfinite |= std::isinf(scale);
        }
        EXPECT_TRUE(anyInfinite);
        for (const Vector3& v : {boxes.mNormals[tri.mNormal], boxes.mNormals[tri.mVertOffsets[0]]})
            EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
    }
    WalkBoxes collinear;
    collinear.AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), true);
    EXPECT_EQ(collinear.mTris[0].mFlags.mFlags & WalkBoxes::eTriFlag_Degenerate, WalkBoxes::eTriFlag_Degenerate);
}

TEST(WalkBoxesStoredFormTest, IndicesOutsideTheVerticesFailTheRead)
{
    struct Case
    {
        const char* name;
        void (*spoil)(WalkBoxes&);
    };
    const Case cases[] = {
        {"quad corner past the end", [](WalkBoxes& b) { b.mQuads[0].mVerts[3] = 4; }},
        {"negative quad corner", [](WalkBoxes& b) { b.mQuads[0].mVerts[0] = -1; }},
        {"triangle corner past the end",
         [](WalkBoxes& b) {
             b.mTris.AddDefault();
             b.mTris[0].mVerts[1] = 7;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WalkBoxes boxes = WalkBoxGrid(1, 1);
        c.spoil(boxes);
        // The writer stores the members as they are before it refuses them too.
        int32_t written = 0;
        const Bytes bytes = WriteObject(boxes, &written);
        EXPECT_EQ(written, eMetaOp_Fail);
        WalkBoxes read;
        EXPECT_EQ(ReadObject(bytes, read), eMetaOp_Fail);
    }
}

TEST(WalkBoxesStoredFormTest, FootstepMaterialsConvertThroughTheirNames)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundFootsteps::EnumMaterial>();
    EXPECT_EQ(d->mFlags & 0x8008u, 0x8008u);
    struct Case
    {
        int32_t number;
        const char* text;
    };
    const Case cases[] = {{1, "Default"}, {4, "Concrete (Wet)"}, {17, "Tile (Hard)"}, {18, "Wood"}, {0, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        int32_t value = c.number;
        String text("untouched");
        const int32_t result = PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &text);
        EXPECT_EQ(result, c.text ? eMetaOp_Succeed : eMetaOp_Fail);
        EXPECT_EQ(text, String(c.text ? c.text : "untouched"));
    }

    WalkBoxes boxes = WalkBoxGrid(1, 1);
    boxes.mTris.AddDefault()->mVerts[2] = 3;
    boxes.mTris[0].mFootstepMaterial.mVal = 18;
    WalkBoxes read;
    ASSERT_EQ(WalkBoxRoundTrip(boxes, read), eMetaOp_Succeed);
    EXPECT_EQ(read.mTris[0].mFootstepMaterial.mVal, 18);
    EXPECT_EQ(read.mTris[1].mFootstepMaterial.mVal, 1);
}

TEST(WalkBoxesStoredFormTest, QuadCornersTakeTheLowestVertexWithinTheMergeDistance)
{
    // Copies of each vertex of a floor, some nudged apart by less than the merge distance along
    // one axis or another and some by more, listed after it; quads over the copies take the
    // lowest vertex within squared distance 1e-12, as FindOrAddVertex does.
    WalkBoxes grid = WalkBoxGrid(4, 4);
    const int32_t floorVerts = grid.mVerts.GetSize();
    const Vector3 nudges[] = {{0, 0, 0},     {4e-7f, 0, 0}, {0, 4e-7f, 0},    {0, 0, -4e-7f}, {3e-7f, 3e-7f, 3e-7f},
                              {0, 3e-6f, 0}, {0, 0, 2e-6f}, {1e-6f, 1e-6f, 0}};
    for (int32_t v = 0; v < floorVerts; ++v)
        AddWalkBoxVert(grid, grid.mVerts[v].mPos + nudges[v % 8]);
    grid.mQuads.Truncate(0);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
        {
            const int a = floorVerts + z * 5 + x;
            AddWalkBoxQuad(grid, a, a + 1, a + 5, a + 6);
        }
    const WalkBoxes stored = grid;
    ASSERT_TRUE(grid.ConvertQuads());
    const auto lowestWithin = [&](const Vector3& p) {
        for (int32_t i = 0; i < stored.mVerts.GetSize(); ++i)
            if ((stored.mVerts[i].mPos - p).LengthSquared() < 1e-12f)
                return i;
        return -1;
    };
    ASSERT_EQ(grid.mTris.GetSize(), 32);
    for (int32_t q = 0; q < 16; ++q)
    {
        const SArray<int, 4>& corners = stored.mQuads[q].mVerts;
        const int expected[6] = {corners[0], corners[1], corners[2], corners[3], corners[2], corners[1]};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(grid.mTris[2 * q + k / 3].mVerts[k % 3], lowestWithin(stored.mVerts[expected[k]].mPos))
                << "quad " << q << " corner " << k;
    }
}

TEST(WalkBoxesStoredFormTest, AVertexSharedByManyTrianglesLinksAsComparingEveryPairWould)
{
    // A fan of 24 triangles round one centre (more edges on it than a small bucket holds), with
    // every third spoke shared by a third triangle standing up from it.
    WalkBoxes fan;
    constexpr int kSpokes = 24;
    const auto rim = [](int k) {
        const float angle = 6.2831853f * static_cast<float>(k % kSpokes) / kSpokes;
        return Vector3(std::cos(angle), 0.0f, std::sin(angle));
    };
    for (int k = 0; k < kSpokes; ++k)
    {
        fan.AddTriangle(Vector3(), rim(k), rim(k + 1), true);
        if (k % 3 == 0)
            fan.AddTriangle(rim(k), Vector3(), Vector3(0.0f, 1.0f, 0.0f), true);
    }
    ASSERT_EQ(fan.mTris.GetSize(), kSpokes + kSpokes / 3);
    ExpectPairwiseNeighbours(fan);
}
