// The CPU skinning kernels: byte-normal and weight decoding, the blend of up to four bones without
// renormalisation, the one-bone kernel ignoring weights, normal encoding with truncation and
// saturation, kernel-set choice by formats, the checks that keep a job inside its buffers, and the
// packing of bone matrices for shader palettes.

#include "mesh/CPUSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "core/math/Matrix4.h"

namespace
{

struct SourceVertex
{
    float position[3];
    uint16_t weights[4];
    uint8_t normals[3][4];
};

// Lays vertices out as the kernels read them for `normalCount` normal vectors.
std::vector<uint8_t> PackSource(const std::vector<SourceVertex>& vertices, uint32_t normalCount)
{
    const uint32_t stride = GetCPUSkinningSourceStride(normalCount);
    std::vector<uint8_t> bytes(vertices.size() * stride);
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        uint8_t* out = bytes.data() + v * stride;
        std::memcpy(out, vertices[v].position, 12);
        std::memcpy(out + 12, vertices[v].weights, 8);
        for (uint32_t n = 0; n < normalCount; ++n)
            std::memcpy(out + 20 + 4 * n, vertices[v].normals[n], 4);
    }
    return bytes;
}

struct OutputVertex
{
    float position[3];
    int16_t normals[3][4];
};

OutputVertex ReadOutput(const uint8_t* bytes, uint32_t index, uint32_t normalCount)
{
    const uint8_t* in = bytes + index * GetCPUSkinningOutputStride(normalCount);
    OutputVertex out{};
    std::memcpy(out.position, in, 12);
    for (uint32_t n = 0; n < normalCount; ++n)
        std::memcpy(out.normals[n], in + 12 + 8 * n, 8);
    return out;
}

Matrix4 MakeMatrix(std::mt19937& random, bool affine)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = value(random);
    if (affine)
    {
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
    }
    return m;
}

// The formulas in plain scalar arithmetic, in double so that the kernels' float results are
// compared with the exact blend rather than with themselves.
void ReferenceSkin(const SourceVertex& v, const Matrix4* bones, uint32_t boneCount, uint32_t normalCount,
                   double position[3], double normals[3][4])
{
    double m[4][4] = {};
    if (boneCount == 0)
    {
        for (int i = 0; i < 4; ++i)
            m[i][i] = 1.0;
    }
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        const double w = boneCount == 1 ? 1.0 : v.weights[b] / 65535.0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] += w * bones[b].m[r][c];
    }
    for (int c = 0; c < 3; ++c)
        position[c] = v.position[0] * m[0][c] + v.position[1] * m[1][c] + v.position[2] * m[2][c] + m[3][c];
    for (uint32_t n = 0; n < normalCount; ++n)
    {
        double d[4];
        for (int i = 0; i < 4; ++i)
            d[i] = v.normals[n][i] * 0.003921569 * 2.0 - 1.0;
        for (int c = 0; c < 4; ++c)
        {
            double value = d[0] * m[0][c] + d[1] * m[1][c] + d[2] * m[2][c];
            if (boneCount == 0)
                value = d[c];
            else if (c == 3)
                value += d[3];
            normals[n][c] = value * 32767.0;
        }
    }
}

// A reference component as the kernels store it: truncated, then saturated.
double Encoded(double scaled)
{
    return std::fmax(-32768.0, std::fmin(32767.0, std::trunc(scaled)));
}

const CPUSkinningKernel* DefaultKernels(uint32_t normalCount)
{
    return SelectCPUSkinningKernels(3, 26, 38, normalCount, 3, 25);
}

// Runs one kernel over the vertices into a buffer with a guard area after the output.
std::vector<uint8_t> RunKernel(const std::vector<SourceVertex>& vertices, uint32_t normalCount, uint32_t boneCount,
                               const Matrix4* palette, const uint16_t (&boneIndices)[4])
{
    const std::vector<uint8_t> source = PackSource(vertices, normalCount);
    const size_t outputBytes = vertices.size() * GetCPUSkinningOutputStride(normalCount);
    std::vector<uint8_t> output(outputBytes + 64, 0xCD);
    QXMeshCPUSkinningEntry entry;
    entry.mNumVerts = static_cast<uint32_t>(vertices.size());
    entry.mBoneCount = boneCount;
    std::memcpy(entry.mBoneIndices, boneIndices, sizeof(boneIndices));
    const CPUSkinningKernel* kernels = DefaultKernels(normalCount);
    EXPECT_NE(kernels, nullptr);
    if (kernels != nullptr)
        kernels[boneCount](output.data(), source.data(), palette, entry);
    for (size_t i = outputBytes; i < output.size(); ++i)
        EXPECT_EQ(output[i], 0xCD) << "byte " << i - outputBytes << " past the output was written";
    return output;
}

TEST(CPUSkinningTest, NormalBytesDecodeAndEncodeAsStored)
{
    // Bone count 0 only re-encodes: bytes 0, 128 and 255 give -32767, 128 and 32767.
    SourceVertex v{{1.5f, -2.25f, 3.0f}, {1, 2, 3, 4}, {{0, 128, 255, 128}}};
    const uint16_t indices[4] = {};
    const std::vector<uint8_t> output = RunKernel({v}, 1, 0, nullptr, indices);
    const OutputVertex out = ReadOutput(output.data(), 0, 1);
    EXPECT_EQ(out.position[0], 1.5f);
    EXPECT_EQ(out.position[1], -2.25f);
    EXPECT_EQ(out.position[2], 3.0f);
    EXPECT_EQ(out.normals[0][0], -32767);
    EXPECT_EQ(out.normals[0][1], 128);
    EXPECT_EQ(out.normals[0][2], 32767);
    EXPECT_EQ(out.normals[0][3], 128);
}

TEST(CPUSkinningTest, TwoBoneWeightsAreNotRenormalised)
{
    // Rows 0-2 zero, so the position is the blend of the translations: (w0, w1, 0).
    Matrix4 palette[2];
    palette[0].SetZero();
    palette[1].SetZero();
    palette[0].m[3][0] = 1.0f;
    palette[1].m[3][1] = 1.0f;
    SourceVertex v{{7.0f, 8.0f, 9.0f}, {32768, 32767, 0, 0}, {}};
    const uint16_t indices[4] = {0, 1, 0, 0};
    const OutputVertex out = ReadOutput(RunKernel({v}, 0, 2, palette, indices).data(), 0, 0);
    EXPECT_EQ(out.position[0], 32768.0f / 65535.0f);
    EXPECT_EQ(out.position[1], 32767.0f / 65535.0f);
    EXPECT_NEAR(out.position[0], 0.500007629, 5e-10);
    EXPECT_NEAR(out.position[1], 0.499992371, 5e-10);
    EXPECT_EQ(out.position[2], 0.0f);
}

TEST(CPUSkinningTest, OneBoneKernelIgnoresWeights)
{
    std::mt19937 random(7);
    const Matrix4 bone = MakeMatrix(random, true);
    SourceVertex v{{0.5f, -1.0f, 2.0f}, {0, 0, 0, 0}, {{200, 30, 90, 255}}};
    const uint16_t indices[4] = {0, 0, 0, 0};
    const OutputVertex out = ReadOutput(RunKernel({v}, 1, 1, &bone, indices).data(), 0, 1);
    double position[3];
    double normals[3][4];
    ReferenceSkin(v, &bone, 1, 1, position, normals);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(out.position[c], position[c], 1e-5) << "component " << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(out.normals[0][c], Encoded(normals[0][c]), 1.0) << "component " << c;
    EXPECT_NE(out.position[0], 0.0f);
}

TEST(CPUSkinningTest, EveryKernelMatchesTheBlendFormula)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> word(0, 65535);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    Matrix4 palette[6];
    for (Matrix4& m : palette)
        m = MakeMatrix(random, false);
    const uint16_t indices[4] = {5, 2, 0, 3};
    for (uint32_t boneCount = 0; boneCount <= 4; ++boneCount)
        for (uint32_t normalCount = 0; normalCount <= 3; ++normalCount)
        {
            SCOPED_TRACE(testing::Message() << boneCount << " bones, " << normalCount << " normals");
            std::vector<SourceVertex> vertices(37);
            for (SourceVertex& v : vertices)
            {
                for (float& p : v.position)
                    p = coordinate(random);
                for (uint16_t& w : v.weights)
                    w = static_cast<uint16_t>(word(random));
                for (auto& n : v.normals)
                    for (uint8_t& b : n)
                        b = static_cast<uint8_t>(byte(random));
            }
            const std::vector<uint8_t> output = RunKernel(vertices, normalCount, boneCount, palette, indices);
            const Matrix4 bones[4] = {palette[5], palette[2], palette[0], palette[3]};
            for (uint32_t i = 0; i < vertices.size(); ++i)
            {
                const OutputVertex out = ReadOutput(output.data(), i, normalCount);
                double position[3];
                double normals[3][4];
                ReferenceSkin(vertices[i], bones, boneCount, normalCount, position, normals);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(out.position[c], position[c], 1e-4 * (1.0 + std::fabs(position[c])))
                        << "vertex " << i << " component " << c;
                for (uint32_t n = 0; n < normalCount; ++n)
                    for (int c = 0; c < 4; ++c)
                    {
                        ASSERT_NEAR(out.normals[n][c], Encoded(normals[n][c]), 2.0)
                            << "vertex " << i << " normal " << n;
                    }
            }
        }
}

TEST(CPUSkinningTest, NormalComponentsSaturateAndTruncateTowardZero)
{
    // A bone that scales by 4 pushes +-1 past the 16-bit range; 0.5 scale gives halves to truncate.
    Matrix4 bones[3];
    bones[0].FromUniformScale(4.0f);
    bones[1].FromUniformScale(0.5f);
    bones[2].FromUniformScale(1.0e6f); // past the 32-bit integer range once scaled
    SourceVertex v{{0.0f, 0.0f, 0.0f}, {}, {{255, 0, 128, 0}}};
    const uint16_t big[4] = {0, 0, 0, 0};
    const OutputVertex out = ReadOutput(RunKernel({v}, 1, 1, bones, big).data(), 0, 1);
    EXPECT_EQ(out.normals[0][0], 32767);
    EXPECT_EQ(out.normals[0][1], -32768);
    EXPECT_EQ(out.normals[0][2], 513);    // 4 x 0.003921628 x 32767 = 513.99, truncated
    EXPECT_EQ(out.normals[0][3], -32767); // the fourth component passes through
    const uint16_t half[4] = {1, 0, 0, 0};
    const OutputVertex halved = ReadOutput(RunKernel({v}, 1, 1, bones, half).data(), 0, 1);
    EXPECT_EQ(halved.normals[0][0], 16383);  // 16383.5 truncated
    EXPECT_EQ(halved.normals[0][1], -16383); // -16383.5 truncated toward zero
    const uint16_t huge[4] = {2, 0, 0, 0};
    const OutputVertex saturated = ReadOutput(RunKernel({v}, 1, 1, bones, huge).data(), 0, 1);
    EXPECT_EQ(saturated.normals[0][0], 32767);
    EXPECT_EQ(saturated.normals[0][1], -32768);
}

TEST(CPUSkinningTest, KernelSetsFollowTheFormats)
{
    struct Case
    {
        int32_t position, weight, normal;
        uint32_t normalCount;
        int32_t outPosition, outNormal;
        bool served;
    };
    const Case cases[] = {
        {3, 26, 38, 0, 3, 25, true},  {3, 26, 0, 0, 3, 0, true}, // no normals: their formats do not matter
        {3, 26, 38, 1, 3, 25, true},  {3, 26, 38, 3, 3, 25, true},  {3, 26, 38, 4, 3, 25, false},
        {2, 26, 38, 1, 3, 25, false}, {3, 25, 38, 1, 3, 25, false}, {3, 26, 37, 1, 3, 25, false},
        {3, 26, 38, 1, 2, 25, false}, {3, 26, 38, 2, 3, 26, false}, {3, 26, 38, 0, 0, 25, false},
    };
    for (const Case& c : cases)
    {
        const CPUSkinningKernel* kernels =
            SelectCPUSkinningKernels(c.position, c.weight, c.normal, c.normalCount, c.outPosition, c.outNormal);
        EXPECT_EQ(kernels != nullptr, c.served) << c.position << " " << c.weight << " " << c.normal << " "
                                                << c.normalCount << " " << c.outPosition << " " << c.outNormal;
    }
    EXPECT_NE(DefaultKernels(1), DefaultKernels(2));
}

void FillData(QXMeshCPUSkinningData& data, uint32_t normalCount, std::initializer_list<QXMeshCPUSkinningEntry> entries)
{
    data.mPositionFormat = 3;
    data.mWeightFormat = 26;
    data.mNormalFormat = 38;
    data.mNormalCount = normalCount;
    data.mVertexSize = GetCPUSkinningSourceStride(normalCount);
    uint32_t vertices = 0;
    for (const QXMeshCPUSkinningEntry& entry : entries)
    {
        data.mEntries.Push(entry);
        vertices += entry.mNumVerts;
    }
    data.mData.Assign(vertices * data.mVertexSize, nullptr, 8);
}

TEST(CPUSkinningTest, ChecksKeepJobsInsideTheirBuffers)
{
    const QXMeshCPUSkinningEntry two{10, 2, {0, 3, 0, 0}};
    const QXMeshCPUSkinningEntry one{6, 1, {1, 0, 0, 0}};
    const uint32_t stride = GetCPUSkinningOutputStride(2);
    struct Case
    {
        const char* name;
        void (*change)(QXMeshCPUSkinningData&);
        uint32_t palette, outputStride, capacity;
        bool accepted;
    };
    const Case cases[] = {
        {"fits", [](QXMeshCPUSkinningData&) {}, 4, stride, 16, true},
        {"palette too small", [](QXMeshCPUSkinningData&) {}, 3, stride, 16, false},
        {"output too small", [](QXMeshCPUSkinningData&) {}, 4, stride, 15, false},
        {"output stride", [](QXMeshCPUSkinningData&) {}, 4, stride + 8, 16, false},
        {"vertex size", [](QXMeshCPUSkinningData& d) { d.mVertexSize += 4; }, 4, stride, 16, false},
        {"source short", [](QXMeshCPUSkinningData& d) { d.mData.Assign(d.mData.mDataSize - 1, nullptr, 8); }, 4, stride,
         16, false},
        {"five bones", [](QXMeshCPUSkinningData& d) { d.mEntries[1].mBoneCount = 5; }, 4, stride, 16, false},
        {"four normals", [](QXMeshCPUSkinningData& d) { d.mNormalCount = 4; }, 4, stride, 16, false},
        {"weight format", [](QXMeshCPUSkinningData& d) { d.mWeightFormat = 25; }, 4, stride, 16, false},
        {"huge batch",
         [](QXMeshCPUSkinningData& d) {
             d.mEntries[0].mNumVerts = 0xFFFFFFFFu;
             d.mEntries[1].mNumVerts = 0xFFFFFFFFu;
         },
         4, stride, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
    {
        QXMeshCPUSkinningData data;
        FillData(data, 2, {two, one});
        c.change(data);
        const char* reason = CheckCPUSkinningData(data, c.palette, c.outputStride, c.capacity);
        EXPECT_EQ(reason == nullptr, c.accepted) << c.name << ": " << (reason != nullptr ? reason : "accepted");
    }
}

TEST(CPUSkinningTest, RunSkinsEachBatchWithItsOwnBones)
{
    // Two batches: the first moved by bone 1, the second by bone 0; their outputs follow each other.
    QXMeshCPUSkinningData data;
    FillData(data, 0, {{2, 1, {1, 0, 0, 0}}, {1, 1, {0, 0, 0, 0}}});
    const std::vector<SourceVertex> vertices = {
        {{1.0f, 0.0f, 0.0f}, {}, {}}, {{0.0f, 1.0f, 0.0f}, {}, {}}, {{0.0f, 0.0f, 1.0f}, {}, {}}};
    const std::vector<uint8_t> source = PackSource(vertices, 0);
    std::memcpy(data.mData.mpData, source.data(), source.size());
    Matrix4 palette[2];
    palette[0].m[3][2] = 5.0f;
    palette[1].m[3][0] = -3.0f;
    std::vector<uint8_t> output(3 * 12);
    RunCPUSkinning(data, DefaultKernels(0), palette, output.data(), 12);
    const float expected[3][3] = {{-2.0f, 0.0f, 0.0f}, {-3.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 6.0f}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const OutputVertex out = ReadOutput(output.data(), i, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.position[c], expected[i][c]) << "vertex " << i << " component " << c;
    }
}

TEST(CPUSkinningTest, BoneMatricesPackAsThreeColumns)
{
    EXPECT_EQ(GetBonePaletteWords(0), 0u);
    EXPECT_EQ(GetBonePaletteWords(5), 60u);
    Matrix4 matrices[3];
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrices[k].m[r][c] = static_cast<float>(100 * k + 10 * r + c);
    // Slot 0 from matrix 2, then a missing joint, one past the matrices, and matrix 0.
    const int32_t indices[4] = {2, -1, 3, 0};
    std::vector<float> packed(GetBonePaletteWords(4) + 4, -7.0f);
    PackBoneMatrices(packed.data(), matrices, 3, indices, 4);
    const Matrix4 identity;
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        const Matrix4& m = indices[slot] == 2 ? matrices[2] : indices[slot] == 0 ? matrices[0] : identity;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(packed[slot * 12 + column * 4 + row], m.m[row][column])
                    << "slot " << slot << " column " << column << " row " << row;
    }
    for (size_t i = GetBonePaletteWords(4); i < packed.size(); ++i)
        EXPECT_EQ(packed[i], -7.0f) << "word " << i << " past the palette";

    std::vector<float> single(GetBonePaletteWords(2), 0.0f);
    PackBoneMatrix(single.data(), 1, matrices[1]);
    EXPECT_EQ(single[0], 0.0f);
    EXPECT_EQ(single[12], matrices[1].m[0][0]);
    EXPECT_EQ(single[13], matrices[1].m[1][0]);
    EXPECT_EQ(single[15], matrices[1].m[3][0]);
    EXPECT_EQ(single[23], matrices[1].m[3][2]);
}

} // namespace
