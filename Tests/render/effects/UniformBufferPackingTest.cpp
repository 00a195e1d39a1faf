#include "core/memory/LinearHeap.h"
#include "render/effects/EffectDefaultBlocks.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectUniformMember.h"
#include "render/effects/UniformBufferPacking.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace
{

EffectParameterMask PackingMaskOf(std::initializer_list<uint32_t> types)
{
    EffectParameterMask mask;
    for (uint32_t type : types)
        mask.Set(type);
    return mask;
}

class UniformBufferPackingTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildEffectParameterTables(); }
};

TEST_F(UniformBufferPackingTest, CameraAndObjectShareOneBlock)
{
    int32_t offsets[kEffectUniformBufferTypeCount];
    EXPECT_EQ(ComputeUniformBufferOffsets(0, PackingMaskOf({0, 3}), offsets), 256u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[3], 192);
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
        if (type != 0 && type != 3)
        {
            EXPECT_EQ(offsets[type], -1) << type;
        }
}

struct PackingCase
{
    uint32_t start;
    EffectParameterMask mask;
    uint32_t end;
    int32_t type;   // one present type
    int32_t offset; // and its offset
};

TEST_F(UniformBufferPackingTest, StartsAndSizesRoundUpTo64)
{
    EffectParameterMask fixed;
    for (uint32_t type = 0; type < 26; ++type)
        fixed.Set(type);
    const PackingCase cases[] = {
        {1, PackingMaskOf({0}), 64 + 192, 0, 64},
        {64, PackingMaskOf({0}), 64 + 192, 0, 64},
        {0, fixed, 8000, 15, 2816},               // 192+128+64+64+64+256+192+128+768+384+192+64+64+192+64 before it
        {1, PackingMaskOf({26, 28}), 64, 28, 64}, // material buffers take no room
        {0, PackingMaskOf({0, 26, 27}), 192, 27, 192},
        {0, PackingMaskOf({26, 29, 43}), 0, 29, 0}, // types other than uniform buffers are not packed
    };
    for (const PackingCase& c : cases)
    {
        int32_t offsets[kEffectUniformBufferTypeCount];
        EXPECT_EQ(ComputeUniformBufferOffsets(c.start, c.mask, offsets), c.end) << c.start << " " << c.type;
        EXPECT_EQ(offsets[c.type], c.offset) << c.type;
    }
}

TEST_F(UniformBufferPackingTest, UniformBlocksFromAHeap)
{
    LinearHeap heap(64 * 1024, 0, eGraphicsAlloc);
    void* camera = AllocUniformBlock(heap, 0);
    void* object = AllocUniformBlock(heap, 3);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(camera) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
    EXPECT_EQ(static_cast<char*>(object) - static_cast<char*>(camera), 192 * 4);
    EXPECT_EQ(AllocUniformBlock(heap, 30), nullptr); // a buffer type
    EXPECT_EQ(AllocUniformBlock(heap, -1), nullptr);
}

TEST_F(UniformBufferPackingTest, GroupSlotsFollowTheValueTypes)
{
    EffectParameterLayout layout;
    std::fill(std::begin(layout.offsets), std::end(layout.offsets), -1);
    EXPECT_EQ(EffectParameterGroup::ComputeLayout(layout, PackingMaskOf({0, 3, 30, 43})), 72u);
    EXPECT_EQ(layout.offsets[0], 0);
    EXPECT_EQ(layout.offsets[3], 4);
    EXPECT_EQ(layout.offsets[30], 8);
    EXPECT_EQ(layout.offsets[43], 10);
    EXPECT_EQ(layout.offsets[1], -1);
    EXPECT_EQ(layout.count, 4u);
    EXPECT_EQ(layout.headerSize, 4u);
    EXPECT_EQ(layout.maxAlignment, 2u);
    EXPECT_EQ(layout.totalSize, 18u);

    // A buffer slot after a buffer slot needs no padding; a lone header is padded to the alignment.
    std::fill(std::begin(layout.offsets), std::end(layout.offsets), -1);
    EXPECT_EQ(EffectParameterGroup::ComputeLayout(layout, PackingMaskOf({30, 31, 121})), (4u + 8u) * 4);
    EXPECT_EQ(layout.offsets[31], 2);
    EXPECT_EQ(layout.offsets[121], 4);

    std::fill(std::begin(layout.offsets), std::end(layout.offsets), -1);
    EXPECT_EQ(EffectParameterGroup::ComputeLayout(layout, EffectParameterMask()), 0u);
    EXPECT_EQ(layout.count, 0u);
    EXPECT_EQ(layout.totalSize, 0u);

    EXPECT_EQ(EffectParameterGroup::ComputeLayoutForType(layout, 30), 16u); // header, padding, 2-dword slot
    EXPECT_EQ(layout.totalSize, 4u);
    EXPECT_EQ(EffectParameterGroup::ComputeLayoutForType(layout, 43), 24u);
    EXPECT_EQ(EffectParameterGroup::ComputeLayoutForType(layout, kEffectParameterTypeCount), 0u);
    EXPECT_EQ(layout.count, 0u);
}

const uint32_t* DefaultWords(int32_t type)
{
    return static_cast<const uint32_t*>(GetEffectParameterDesc(type)->mDefaultBlock);
}

uint32_t OffsetOf(const char* member)
{
    return GetEffectUniformMember(FindEffectUniformMember(member))->mOffset;
}

uint32_t CountNonZeroWords(int32_t type)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < GetEffectParameterDesc(type)->mSize; ++i)
        count += DefaultWords(type)[i] != 0;
    return count;
}

constexpr uint32_t kOneBits = std::bit_cast<uint32_t>(1.0f);

TEST_F(UniformBufferPackingTest, DefaultBlocksHoldTheirStandInValues)
{
    // The camera's seven matrices are identities, everything else 0.
    const uint32_t* camera = DefaultWords(0);
    for (const char* matrix : {"sViewProjectionMatrix", "sProjectionMatrix", "sViewMatrix", "sInvViewMatrix",
                               "sInvViewProjectionMatrix", "sPrevViewProjectionMatrix", "sViewToPrevViewMatrix"})
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(camera[OffsetOf(matrix) + i * 5], kOneBits) << matrix;
    EXPECT_EQ(CountNonZeroWords(0), 28u);

    const uint32_t* scene = DefaultWords(1);
    for (const char* color : {"sColorPlaneColor", "sFogColor", "sAmbientHBAOColor"})
        EXPECT_EQ(scene[OffsetOf(color) + 3], kOneBits) << color;
    EXPECT_EQ(scene[OffsetOf("sLineSamplingOffsets") + 15], kOneBits);
    EXPECT_EQ(CountNonZeroWords(1), 7u);
    EXPECT_EQ(CountNonZeroWords(2), 2u);
    EXPECT_EQ(DefaultWords(12)[3], kOneBits); // sSimpleColor.w
    EXPECT_EQ(CountNonZeroWords(12), 1u);
    const uint32_t tool[4] = {0, 0, 0, kOneBits};
    EXPECT_EQ(std::memcmp(DefaultWords(25), tool, sizeof(tool)), 0);

    // The mesh's fourteen offsets say "no such attribute"; its counts and strides are 0.
    const uint32_t* mesh = DefaultWords(21);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(mesh[i], i < 6 ? 0u : 0xFFFFFFFFu) << i;

    EXPECT_EQ(CountNonZeroWords(5), 0u); // BufferLights
    EXPECT_EQ(CountNonZeroWords(15), 0u);
    EXPECT_EQ(GetEffectDefaultBlock(26), nullptr);
    EXPECT_EQ(GetEffectDefaultBlock(30), nullptr);
    for (int32_t type = 0; type < 26; ++type)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(DefaultWords(type)) % 16, 0u) << type;
}

} // namespace
