// The stored reverb: its description (members in stored order, extension, naming), the bytes on
// the wire and round trips that keep every float bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "sound/SoundReverbDefinition.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using ReverbFloat = float SoundReverbDefinition::*;

// The thirteen floats in stored order.
const std::pair<const char*, ReverbFloat> kReverbFloats[] = {
    {"mfRoomEffectLevel", &SoundReverbDefinition::mfRoomEffectLevel},
    {"mfRoomEffectLevelHighFrequency", &SoundReverbDefinition::mfRoomEffectLevelHighFrequency},
    {"mfRoomEffectLevelLowFrequency", &SoundReverbDefinition::mfRoomEffectLevelLowFrequency},
    {"mfDecayTime", &SoundReverbDefinition::mfDecayTime},
    {"mfDecayHighFrequencyRatio", &SoundReverbDefinition::mfDecayHighFrequencyRatio},
    {"mfReflections", &SoundReverbDefinition::mfReflections},
    {"mfReflectionsDelay", &SoundReverbDefinition::mfReflectionsDelay},
    {"mfReverb", &SoundReverbDefinition::mfReverb},
    {"mfReverbDelay", &SoundReverbDefinition::mfReverbDelay},
    {"mfHighFrequencyReference", &SoundReverbDefinition::mfHighFrequencyReference},
    {"mfLowFrequencyReference", &SoundReverbDefinition::mfLowFrequencyReference},
    {"mfDiffusion", &SoundReverbDefinition::mfDiffusion},
    {"mfDensity", &SoundReverbDefinition::mfDensity},
};

uint32_t ReverbBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The default section a reverb should write: the switch as a character, then each float's bits.
Bytes ReverbSection(const SoundReverbDefinition& reverb)
{
    ByteWriter w;
    w.U8(reverb.mbEnabled ? '1' : '0');
    for (const auto& member : kReverbFloats)
        w.U32(ReverbBits(reverb.*(member.second)));
    return w.mBytes;
}

void ExpectSameReverbBits(const SoundReverbDefinition& back, const SoundReverbDefinition& written)
{
    EXPECT_EQ(back.mbEnabled, written.mbEnabled);
    for (const auto& member : kReverbFloats)
    {
        SCOPED_TRACE(member.first);
        EXPECT_EQ(ReverbBits(back.*(member.second)), ReverbBits(written.*(member.second)));
    }
}

SoundReverbDefinition DisabledWithOddFloats()
{
    SoundReverbDefinition reverb;
    reverb.mbEnabled = false;
    reverb.mfRoomEffectLevel = -0.0f;
    reverb.mfDecayTime = std::numeric_limits<float>::quiet_NaN();
    reverb.mfDiffusion = std::numeric_limits<float>::infinity();
    reverb.mfDensity = std::numeric_limits<float>::denorm_min();
    return reverb;
}

// Every byte of the object set, so that a member the read leaves alone shows.
SoundReverbDefinition Scribbled()
{
    SoundReverbDefinition reverb;
    std::memset(static_cast<void*>(&reverb), 0x5A, sizeof(reverb));
    return reverb;
}
} // namespace

class SoundReverbStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(SoundReverbStoredFormTest, DescribesTheSwitchThenTheThirteenFloatsOutsideBlocks)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundReverbDefinition>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "SoundReverbDefinition");
    EXPECT_STREQ(d->mpExt, "reverb");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("reverb"), d);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(SoundReverbDefinition)));

    std::vector<std::string> expected = {"mbEnabled:bool:0"};
    for (const auto& member : kReverbFloats)
        expected.push_back(std::string(member.first) + ":float:0");
    std::vector<std::string> described;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        described.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str() + ":" +
                            std::to_string(m->mFlags));
    EXPECT_EQ(described, expected);
}

TEST_F(SoundReverbStoredFormTest, WritesTheSwitchAsOneByteAndEachFloatsBits)
{
    struct Case
    {
        const char* name;
        SoundReverbDefinition reverb;
    };
    const Case cases[] = {
        {"defaults", SoundReverbDefinition()},
        {"a preset", SoundReverbDefinition::FromPreset(5)},
        {"disabled, odd floats", DisabledWithOddFloats()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundReverbDefinition written = c.reverb;
        int32_t result = 0;
        const Bytes stream = WriteObject(written, &result);
        EXPECT_EQ(result, eMetaOp_Succeed);
        const Bytes section = DefaultSection(stream);
        EXPECT_EQ(section.size(), 1u + 13u * 4u);
        EXPECT_EQ(section, ReverbSection(c.reverb));

        SoundReverbDefinition back = Scribbled();
        EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        ExpectSameReverbBits(back, c.reverb);
    }
}

TEST_F(SoundReverbStoredFormTest, ANewReverbReadBackKeepsTheDefaultBits)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundReverbDefinition>();
    SoundReverbDefinition written = Scribbled();
    ASSERT_NE(d->mpVTable, nullptr);
    d->mpVTable->mpConstruct(&written);
    const Bytes stream = WriteObject(written);

    SoundReverbDefinition back = Scribbled();
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_TRUE(back.mbEnabled);
    EXPECT_EQ(ReverbBits(back.mfDecayTime), 0x3FBEB852u);
    EXPECT_EQ(ReverbBits(back.mfReflectionsDelay), 0x3BE56042u);
    EXPECT_EQ(ReverbBits(back.mfReverbDelay), 0x3C343958u);
    ExpectSameReverbBits(back, SoundReverbDefinition());
}

TEST_F(SoundReverbStoredFormTest, NamingAReverbChangesNothing)
{
    SoundReverbDefinition reverb = DisabledWithOddFloats();
    EXPECT_EQ(PerformMetaOperation(&reverb, GetMetaClassDescription<SoundReverbDefinition>(), nullptr,
                                   eMetaOpId_SetObjectName, nullptr, nullptr),
              eMetaOp_Succeed);
    ExpectSameReverbBits(reverb, DisabledWithOddFloats());
}

TEST_F(SoundReverbStoredFormTest, APresetStoresItsNumberAlone)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundReverbPreset>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "SoundReverbPreset");
    EXPECT_EQ(d->mpExt, nullptr);
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mPreset");
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    EXPECT_EQ(SoundReverbPreset().mPreset, 0);

    const int32_t numbers[] = {0, 7, SoundReverbDefinition::kPresetCount - 1, -1, 1000};
    for (int32_t number : numbers)
    {
        SCOPED_TRACE(number);
        SoundReverbPreset written;
        written.mPreset = number;
        ByteWriter expected;
        expected.U32(static_cast<uint32_t>(number));
        const Bytes stream = WriteObject(written);
        EXPECT_EQ(DefaultSection(stream), expected.mBytes);

        SoundReverbPreset back;
        back.mPreset = 12345;
        EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_EQ(back.mPreset, number);
    }
}
