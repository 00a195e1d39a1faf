// Light probe data in a meta stream: the members, then the probe records raw (version 2), and the
// older layouts converted on reading: version 1 (counts as members of their own, the mesh block and
// the probe block raw behind them) and version 0 (cells, vertices, hull rays and probes as arrays).
// Counts from outside are checked against the bytes left before anything is allocated.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "scene/light/LightProbeContainers.h"
#include "scene/light/LightProbeData.h"
#include "scene/light/LightProbeTestMesh.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/MetaVersionFiles.h"
#include "streams/SerializedVersionInfo.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// Layout checksums no current description has.
constexpr uint32_t kVersion1Layout = 0x0B0E0001;
constexpr uint32_t kVersion0Layout = 0x0B0E0000;

struct ProbeLayoutMember
{
    const char* mpName;
    MetaClassDescription* mpType;
};

// An older layout of LightProbeData, every member stored without a size block.
SerializedVersionInfo OlderProbeLayout(uint32_t crc, std::initializer_list<ProbeLayoutMember> members)
{
    SerializedVersionInfo layout;
    layout.mTypeSymbolCrc = GetMetaClassDescription<LightProbeData>()->mHash;
    layout.mVersionCrc = crc;
    layout.mbBlocked = true;
    for (const ProbeLayoutMember& member : members)
    {
        SerializedVersionMemberDesc m;
        m.mName = member.mpName;
        m.mTypeSymbolCrc = member.mpType->mHash;
        m.mTypeName = member.mpType->GetName();
        m.mbBlocked = false;
        m.mSize = static_cast<uint32_t>(member.mpType->mClassSize);
        layout.mMembers.Push(m);
    }
    return layout;
}

Bytes BlockBytes(const void* block, int32_t size)
{
    const auto* begin = static_cast<const uint8_t*>(block);
    return Bytes(begin, begin + size);
}

// A value's stored bytes and the classes its stream listed.
struct Piece
{
    Bytes mBytes;
    std::vector<MetaVersionInfo> mClasses;
};

template <class T>
Piece Written(T& value)
{
    const Bytes stream = WriteStreamWith([&](MetaStream& s) {
        MetaClassDescription* type = GetMetaClassDescription<T>();
        return GetSerializeOperation(type)(&value, type, nullptr, &s);
    });
    Piece piece;
    piece.mBytes = DefaultSection(stream);
    const uint32_t classes = ReadU32(stream, 16);
    for (uint32_t i = 0; i < classes; ++i)
        piece.mClasses.push_back({ReadU64(stream, 20 + 12 * i), ReadU32(stream, 28 + 12 * i)});
    return piece;
}

void ExpectEmpty(const LightProbeData& data)
{
    EXPECT_EQ(data.mTetrahedralMeshData.mTetrahedraCount, 0);
    EXPECT_EQ(data.mTetrahedralMeshData.mVertexCount, 0);
    EXPECT_EQ(data.mTetrahedralMeshData.mpBlock, nullptr);
    EXPECT_EQ(data.mpProbes, nullptr);
    EXPECT_EQ(data.mProbeBlockSize, 0);
}

void ExpectSameData(const LightProbeData& read, const LightProbeData& expected)
{
    EXPECT_EQ(read.mTetrahedralMeshData.mTetrahedraCount, expected.mTetrahedralMeshData.mTetrahedraCount);
    EXPECT_EQ(read.mTetrahedralMeshData.mVertexCount, expected.mTetrahedralMeshData.mVertexCount);
    EXPECT_EQ(BlockBytes(read.mTetrahedralMeshData.mpBlock, read.mTetrahedralMeshData.mBlockSize),
              BlockBytes(expected.mTetrahedralMeshData.mpBlock, expected.mTetrahedralMeshData.mBlockSize));
    EXPECT_EQ(BlockBytes(read.mpProbes, read.mProbeBlockSize), BlockBytes(expected.mpProbes, expected.mProbeBlockSize));
}

class LightProbeDataStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LightProbeTest::BuildSingleCell(mData));
        mData.mName = "cell.probe";
    }
    LightProbeData mData;
};

class LightProbeLegacyFileTest : public LightProbeDataStoredFormTest
{
protected:
    void SetUp() override
    {
        LightProbeDataStoredFormTest::SetUp();
        mFolder =
            std::filesystem::temp_directory_path() / ("probe_vers_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
        ClearVersionFileFolders();
        AddVersionFileFolder(String(mFolder.c_str()));
        SetToolMetaFolder(String(mFolder.c_str()));
        MetaClassDescription* int32 = GetMetaClassDescription<int32_t>();
        MetaClassDescription* text = GetMetaClassDescription<String>();
        ASSERT_TRUE(OlderProbeLayout(
                        kVersion1Layout,
                        {{"mName", text}, {"mVersion", int32}, {"mTetrahedraCount", int32}, {"mProbeCount", int32}})
                        .Save());
        ASSERT_TRUE(OlderProbeLayout(kVersion0Layout,
                                     {{"mName", text},
                                      {"mTetrahedra", GetMetaClassDescription<DCArray<LightProbeData::Tetrahedra>>()},
                                      {"mVertices", GetMetaClassDescription<DCArray<Vector3>>()},
                                      {"mHullRays", GetMetaClassDescription<DCArray<Vector3>>()},
                                      {"mProbeSH", GetMetaClassDescription<DCArray<LightProbeData::ProbeSH>>()}})
                        .Save());
    }
    void TearDown() override
    {
        ClearVersionFileFolders();
        SetToolMetaFolder(String());
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // A version-1 file: name, version 1, the two counts, then the mesh block and the probe block.
    Bytes Version1File(int32_t cells, int32_t probes, const Bytes& raw)
    {
        String name("old.probe");
        Piece piece = Written(name);
        ByteWriter w;
        w.Append(piece.mBytes).U32(1).U32(static_cast<uint32_t>(cells)).U32(static_cast<uint32_t>(probes));
        w.Append(raw);
        piece.mClasses.push_back({GetMetaClassDescription<LightProbeData>()->mHash, kVersion1Layout});
        return MakeStream(w.mBytes, piece.mClasses);
    }

    // A version-0 file of two cells over five probes (the arrays as given).
    struct Legacy
    {
        DCArray<LightProbeData::Tetrahedra> mTetrahedra;
        DCArray<Vector3> mVertices;
        DCArray<Vector3> mHullRays;
        DCArray<LightProbeData::ProbeSH> mProbeSH;
    };
    static Legacy TwoCellsFiveProbes()
    {
        Legacy legacy;
        const int points[2][4] = {{0, 1, 2, 3}, {1, 2, 3, 4}};
        for (int t = 0; t < 2; ++t)
        {
            LightProbeData::Tetrahedra* cell = legacy.mTetrahedra.AddDefault();
            for (int k = 0; k < 4; ++k)
            {
                cell->mPointIndex[k] = points[t][k];
                cell->mNeighbourIndex[k] = 1 - t;
            }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    cell->mMatrix.m[r][c] = static_cast<float>(t * 16 + 4 * r + c) * 0.25f;
        }
        for (int v = 0; v < 5; ++v)
        {
            legacy.mVertices.Push(Vector3(static_cast<float>(v), 1.0f, 2.0f));
            legacy.mHullRays.Push(Vector3(0.0f, static_cast<float>(v), -1.0f));
            LightProbeData::ProbeSH* probe = legacy.mProbeSH.AddDefault();
            for (int i = 0; i < 9; ++i)
            {
                probe->mRed[i] = static_cast<float>(v * 9 + i) - 20.0f;
                probe->mGreen[i] = 40.0f;
                probe->mBlue[i] = -0.5f * static_cast<float>(i);
            }
        }
        return legacy;
    }
    static Bytes Version0File(Legacy& legacy)
    {
        String name("old.probe");
        std::vector<Piece> pieces = {Written(name), Written(legacy.mTetrahedra), Written(legacy.mVertices),
                                     Written(legacy.mHullRays), Written(legacy.mProbeSH)};
        ByteWriter w;
        std::vector<MetaVersionInfo> classes;
        for (const Piece& piece : pieces)
        {
            w.Append(piece.mBytes);
            for (const MetaVersionInfo& c : piece.mClasses)
            {
                bool listed = false;
                for (const MetaVersionInfo& known : classes)
                    listed = listed || known.mTypeSymbolCrc == c.mTypeSymbolCrc;
                if (!listed)
                    classes.push_back(c);
            }
        }
        classes.push_back({GetMetaClassDescription<LightProbeData>()->mHash, kVersion0Layout});
        return MakeStream(w.mBytes, classes);
    }

    // Reads bytes into data; the stream's converted flag goes to *pConverted.
    static int32_t Read(const Bytes& bytes, LightProbeData& data, bool* pConverted = nullptr)
    {
        return ReadStreamWith(bytes, [&](MetaStream& stream) {
            const int32_t result = MetaSerializeObject(&stream, &data, GetMetaClassDescription<LightProbeData>());
            if (pConverted)
                *pConverted = (stream.GetStreamFlags() & eMetaStreamFlag_Converted) != 0;
            return result;
        });
    }

    std::filesystem::path mFolder;
};
} // namespace

TEST_F(LightProbeDataStoredFormTest, MembersThenTheRawProbeRecordsRoundTrip)
{
    EXPECT_EQ(mData.mVersion, 0);
    int32_t result = 0;
    const Bytes written = WriteObject(mData, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(mData.mVersion, 2);

    const Bytes section = DefaultSection(written);
    const Bytes probes = BlockBytes(mData.mpProbes, mData.mProbeBlockSize);
    ASSERT_EQ(probes.size(), 4u * 56u);
    ASSERT_GE(section.size(), probes.size());
    EXPECT_EQ(Bytes(section.end() - static_cast<long>(probes.size()), section.end()), probes);

    LightProbeData back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mVersion, 2);
    EXPECT_STREQ(back.mName.c_str(), "cell.probe");
    ExpectSameData(back, mData);

    LightProbeSample sample;
    back.Sample(Vector3(0.1f, 0.2f, 0.3f), sample);
    EXPECT_EQ(sample.mTetrahedron, 0);
}

TEST_F(LightProbeDataStoredFormTest, ProbeRecordsPastTheBytesLeftAreRefused)
{
    const Bytes written = WriteObject(mData);
    const uint32_t size = static_cast<uint32_t>(DefaultSection(written).size());
    for (uint32_t cut : {1u, 55u, 56u, 4u * 56u - 1u})
    {
        SCOPED_TRACE(cut);
        LightProbeData back;
        EXPECT_NE(ReadObject(WithDefaultSectionCut(written, size - cut), back), eMetaOp_Succeed);
        ExpectEmpty(back);
    }
}

TEST_F(LightProbeDataStoredFormTest, ProbeRecordsThatDoNotMatchTheVerticesAreNotWritten)
{
    mData.FreeProbes();
    int32_t result = -1;
    WriteObject(mData, &result);
    EXPECT_NE(result, eMetaOp_Succeed);
}

TEST_F(LightProbeLegacyFileTest, AVersionOneFileTakesItsCountsAndBothRawBlocks)
{
    Bytes raw = BlockBytes(mData.mTetrahedralMeshData.mpBlock, mData.mTetrahedralMeshData.mBlockSize);
    const Bytes probes = BlockBytes(mData.mpProbes, mData.mProbeBlockSize);
    raw.insert(raw.end(), probes.begin(), probes.end());
    LightProbeData back;
    bool converted = false;
    ASSERT_EQ(Read(Version1File(5, 4, raw), back, &converted), eMetaOp_Succeed);
    EXPECT_TRUE(converted);
    EXPECT_EQ(back.mVersion, 1);
    EXPECT_STREQ(back.mName.c_str(), "old.probe");
    ExpectSameData(back, mData);

    // Written back as version 2 with the same data.
    const Bytes rewritten = WriteObject(back);
    EXPECT_EQ(back.mVersion, 2);
    LightProbeData again;
    ASSERT_EQ(ReadObject(rewritten, again), eMetaOp_Succeed);
    ExpectSameData(again, mData);
}

TEST_F(LightProbeLegacyFileTest, AVersionOneFileWithCountsPastItsBytesOrBadIndicesIsRefused)
{
    Bytes raw = BlockBytes(mData.mTetrahedralMeshData.mpBlock, mData.mTetrahedralMeshData.mBlockSize);
    const Bytes probes = BlockBytes(mData.mpProbes, mData.mProbeBlockSize);
    raw.insert(raw.end(), probes.begin(), probes.end());
    Bytes badIndex = raw;
    // Cell 0's corner 3 (bytes 64 + 6) names vertex 9 of 4.
    badIndex[70] = 9;
    badIndex[71] = 0;
    struct Case
    {
        const char* mpWhat;
        int32_t mCells;
        int32_t mProbes;
        const Bytes* mpRaw;
    };
    const Case cases[] = {
        {"more cells and probes than the bytes hold", 1000, 1000, &raw},
        {"one probe more than the bytes hold", 5, 5, &raw},
        {"counts beyond 32 bits", 0x7FFFFFFF, 0x7FFFFFFF, &raw},
        {"negative counts", -1, 4, &raw},
        {"a corner outside the mesh", 5, 4, &badIndex},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LightProbeData back;
        EXPECT_NE(Read(Version1File(c.mCells, c.mProbes, *c.mpRaw), back), eMetaOp_Succeed);
        ExpectEmpty(back);
    }
}

TEST_F(LightProbeLegacyFileTest, AVersionZeroFileIsBuiltFromItsArrays)
{
    Legacy legacy = TwoCellsFiveProbes();
    LightProbeData back;
    bool converted = false;
    ASSERT_EQ(Read(Version0File(legacy), back, &converted), eMetaOp_Succeed);
    EXPECT_TRUE(converted);
    EXPECT_EQ(back.mVersion, 0);
    const TetrahedralMeshData& mesh = back.mTetrahedralMeshData;
    ASSERT_EQ(mesh.mTetrahedraCount, 2);
    ASSERT_EQ(mesh.mVertexCount, 5);
    ASSERT_EQ(back.mProbeBlockSize, 5 * 56);
    for (int t = 0; t < 2; ++t)
    {
        const TetrahedralMeshData::Tetrahedron expected =
            LightProbeData::ConvertLegacyTetrahedron(legacy.mTetrahedra[t]);
        EXPECT_EQ(std::memcmp(&mesh.mpTetrahedra[t], &expected, sizeof(expected)), 0) << t;
    }
    for (int v = 0; v < 5; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(mesh.mpVertices[v], legacy.mVertices[v]);
        EXPECT_EQ(mesh.mpHullVectors[v], legacy.mHullRays[v]);
        const LightProbeData::PackedProbe expected = LightProbeData::PackLegacyProbe(legacy.mProbeSH[v]);
        EXPECT_EQ(std::memcmp(&back.mpProbes[v], &expected, sizeof(expected)), 0);
        EXPECT_EQ(back.mpProbes[v].mGreen[0], 32767);
    }

    const Bytes rewritten = WriteObject(back);
    EXPECT_EQ(back.mVersion, 2);
    LightProbeData again;
    ASSERT_EQ(ReadObject(rewritten, again), eMetaOp_Succeed);
    EXPECT_EQ(again.mVersion, 2);
    ExpectSameData(again, back);
}

TEST_F(LightProbeLegacyFileTest, AVersionZeroFileWithShortArraysOrBadIndicesIsRefused)
{
    struct Case
    {
        const char* mpWhat;
        void (*mpSpoil)(Legacy&);
    };
    const Case cases[] = {
        {"fewer vertices than probes", [](Legacy& l) { l.mVertices.Resize(4); }},
        {"fewer hull rays than probes", [](Legacy& l) { l.mHullRays.Resize(3); }},
        {"no vertices", [](Legacy& l) { l.mVertices.Resize(0); }},
        {"a corner outside the probes", [](Legacy& l) { l.mTetrahedra[1].mPointIndex[2] = 5; }},
        {"a neighbour outside the cells", [](Legacy& l) { l.mTetrahedra[0].mNeighbourIndex[1] = 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        Legacy legacy = TwoCellsFiveProbes();
        c.mpSpoil(legacy);
        LightProbeData back;
        EXPECT_NE(Read(Version0File(legacy), back), eMetaOp_Succeed);
        ExpectEmpty(back);
    }
}
