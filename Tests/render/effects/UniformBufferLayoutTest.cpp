#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectUniformMember.h"
#include "render/effects/EffectValueType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{

class UniformBufferLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildEffectParameterTables(); }
};

uint32_t MemberDwords(const EffectUniformMember& member)
{
    const uint32_t size = static_cast<uint32_t>(GetEffectValueTypeInfo(member.mValueType)->mSize);
    return member.mArrayCount == 0 ? size : 4 * member.mArrayCount;
}

const EffectUniformMember& MemberNamed(const char* name)
{
    const int32_t index = FindEffectUniformMember(name);
    EXPECT_GE(index, 0) << name;
    return *GetEffectUniformMember(index < 0 ? 0 : index);
}

TEST_F(UniformBufferLayoutTest, EveryMemberObeysThePackingRules)
{
    uint32_t previousBuffer = 0;
    uint32_t previousEnd = 0;
    for (int32_t index = 0; index < kEffectUniformMemberCount; ++index)
    {
        const EffectUniformMember& m = *GetEffectUniformMember(index);
        ASSERT_NE(m.mName, nullptr);
        ASSERT_LT(m.mBufferType, 26u) << m.mName;
        ASSERT_GE(m.mValueType, uint32_t{eEffectValueType_Float}) << m.mName;
        ASSERT_LE(m.mValueType, uint32_t{eEffectValueType_UInt4}) << m.mName;
        const uint32_t size = static_cast<uint32_t>(GetEffectValueTypeInfo(m.mValueType)->mSize);
        if (m.mArrayCount != 0)
        {
            EXPECT_TRUE(m.mValueType == eEffectValueType_Float4 || m.mValueType == eEffectValueType_UInt4) << m.mName;
            EXPECT_EQ(m.mOffset % 4, 0u) << m.mName;
        }
        else if (m.mValueType == eEffectValueType_Float4x4)
        {
            EXPECT_EQ(m.mOffset % 4, 0u) << m.mName;
        }
        else
        {
            EXPECT_LE(m.mOffset % 4 + size, 4u) << m.mName; // within one register
        }
        // Buffers in id order, members in offset order without overlap, all inside the buffer.
        ASSERT_GE(m.mBufferType, previousBuffer) << m.mName;
        if (m.mBufferType != previousBuffer || index == 0)
            previousEnd = 0;
        EXPECT_GE(m.mOffset, previousEnd) << m.mName;
        previousEnd = m.mOffset + MemberDwords(m);
        previousBuffer = m.mBufferType;
        EXPECT_LE(previousEnd, GetEffectParameterDesc(static_cast<int32_t>(m.mBufferType))->mSize) << m.mName;
    }
    EXPECT_EQ(GetEffectUniformMember(-1), nullptr);
    EXPECT_EQ(GetEffectUniformMember(kEffectUniformMemberCount), nullptr);
}

TEST_F(UniformBufferLayoutTest, NamesAreUniqueWithinABufferAndOnlySixAreShared)
{
    std::map<std::string, std::set<uint32_t>> buffersOfName;
    for (int32_t index = 0; index < kEffectUniformMemberCount; ++index)
    {
        const EffectUniformMember& m = *GetEffectUniformMember(index);
        EXPECT_TRUE(buffersOfName[m.mName].insert(m.mBufferType).second) << m.mName;
    }
    std::map<std::string, std::set<uint32_t>> shared;
    for (const auto& [name, buffers] : buffersOfName)
        if (buffers.size() > 1)
            shared[name] = buffers;
    const std::map<std::string, std::set<uint32_t>> expected = {
        {"sLightEnvPositionData", {15, 16, 17}},   {"sLightEnvDirectionData", {15, 16, 17}},
        {"sLightEnvColorData", {15, 16, 17}},      {"sLightEnvShadowMatrixData", {15, 16, 17}},
        {"sLightEnvShadowViewportData", {15, 16}}, {"sSkinningMatrices", {8, 9}},
    };
    EXPECT_EQ(shared, expected);
    // The first buffer of each shared name is the one a lookup finds.
    EXPECT_EQ(MemberNamed("sSkinningMatrices").mBufferType, 8u);
    EXPECT_EQ(MemberNamed("sSkinningMatrices").mArrayCount, 192u);
    EXPECT_EQ(MemberNamed("sLightEnvShadowMatrixData").mBufferType, 15u);
    EXPECT_EQ(FindEffectUniformMember("SSkinningMatrices"), -1);
    EXPECT_EQ(FindEffectUniformMember("sSkinningMatrix"), -1);
    EXPECT_EQ(FindEffectUniformMember(""), -1);
}

// The last dword a buffer's members reach.
uint32_t LayoutEnd(uint32_t buffer)
{
    uint32_t end = 0;
    for (int32_t index = 0; index < kEffectUniformMemberCount; ++index)
    {
        const EffectUniformMember& m = *GetEffectUniformMember(index);
        if (m.mBufferType == buffer && m.mOffset + MemberDwords(m) > end)
            end = m.mOffset + MemberDwords(m);
    }
    return end;
}

TEST_F(UniformBufferLayoutTest, BufferEndsAndNeighbours)
{
    EXPECT_EQ(LayoutEnd(0), 163u);   // BufferCamera, of 164
    EXPECT_EQ(LayoutEnd(5), 240u);   // BufferLights, exactly
    EXPECT_EQ(LayoutEnd(15), 3072u); // BufferLightEnvData_High, exactly
    for (uint32_t buffer = 0; buffer < 26; ++buffer)
        EXPECT_GT(LayoutEnd(buffer), 0u) << buffer; // every fixed-layout buffer has members

    const EffectUniformMember& clipPlanes = MemberNamed("sCameraClipPlanes");
    EXPECT_EQ(clipPlanes.mOffset + MemberDwords(clipPlanes), MemberNamed("sViewportInt").mOffset);
    EXPECT_EQ(MemberNamed("sViewportInt").mOffset, 156u);
    const EffectUniformMember& keyShadow = MemberNamed("sLightEnvKeyShadowMatrices");
    EXPECT_EQ(keyShadow.mOffset, 24u);
    EXPECT_EQ(keyShadow.mOffset + MemberDwords(keyShadow), MemberNamed("sLightEnvKeyShadowViewports").mOffset);

    // The object's world matrices are three float4 rows each, not float4x4.
    for (const char* name : {"sWorldMatrix", "sPrevWorldMatrix"})
    {
        const EffectUniformMember& m = MemberNamed(name);
        EXPECT_EQ(m.mBufferType, 3u);
        EXPECT_EQ(m.mValueType, uint32_t{eEffectValueType_Float4});
        EXPECT_EQ(m.mArrayCount, 3u);
    }
    EXPECT_EQ(MemberNamed("sPrevWorldMatrix").mOffset, 12u);
    EXPECT_EQ(MemberNamed("sMaxBokehVertices").mValueType, uint32_t{eEffectValueType_Int});
    EXPECT_EQ(MemberNamed("sLightEnvValidLightMask").mValueType, uint32_t{eEffectValueType_UInt4});
}

TEST_F(UniformBufferLayoutTest, SecondBuildWritesTheSameMembers)
{
    EffectUniformMember before[kEffectUniformMemberCount];
    std::memcpy(before, GetEffectUniformMember(0), sizeof(before));
    BuildEffectParameterTables();
    EXPECT_EQ(std::memcmp(before, GetEffectUniformMember(0), sizeof(before)), 0);
}

} // namespace
