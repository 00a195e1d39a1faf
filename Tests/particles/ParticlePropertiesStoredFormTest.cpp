// The "particle" resource's stored form: its description and handle, a round trip of animations and
// samples, and sample counts that the bytes cannot hold.

#include <gtest/gtest.h>

#include <cstring>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "particles/ParticleProperties.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
ParticlePropertySample NumberedSample(float base)
{
    ParticlePropertySample sample;
    for (int i = 0; i < 12; ++i)
        sample.mValues[i] = base + static_cast<float>(i);
    return sample;
}

ParticleProperties TwoAnimations()
{
    ParticleProperties properties;
    ParticleProperties::Animation* fade = properties.mAnimations.AddDefault();
    fade->mName = Symbol("fade");
    fade->mSamples.mSamples = {NumberedSample(0.0f), NumberedSample(100.0f), NumberedSample(200.0f)};
    ParticleProperties::Animation* still = properties.mAnimations.AddDefault();
    still->mName = Symbol("still");
    return properties;
}

TEST(ParticlePropertiesStoredFormTest, TheResourceIsFoundByItsExtensionAndItsHandleMixes)
{
    EXPECT_EQ(FindMetaClassDescriptionByExtension("particle"), GetMetaClassDescription<ParticleProperties>());
    EXPECT_TRUE(GetMetaClassDescription<ParticleProperties>()->mFlags & MetaClassDescription::eFlag_RenderResource);
    MetaClassDescription* handle = FindMetaClassDescription(Symbol("Handle<ParticleProperties>"));
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);
}

TEST(ParticlePropertiesStoredFormTest, AnimationsAndTheirSamplesReadBackAsWritten)
{
    StartSerialisation();
    ParticleProperties written = TwoAnimations();
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ParticleProperties read;
    ASSERT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    ASSERT_EQ(read.mAnimations.GetSize(), 2);
    EXPECT_EQ(read.mAnimations[0].mName, Symbol("fade"));
    EXPECT_EQ(read.mAnimations[1].mName, Symbol("still"));
    EXPECT_EQ(read.mAnimations[1].mSamples.GetSampleCount(), 0);
    ASSERT_EQ(read.mAnimations[0].mSamples.GetSampleCount(), 3);
    for (int32_t s = 0; s < 3; ++s)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(read.mAnimations[0].mSamples.mSamples[s].mValues[i], 100.0f * s + i) << s << " " << i;
}

// The sample count is the word that reads 3 in the animation of three samples and 4 once a fourth
// is added; set to a count the bytes cannot hold, or negative, the read fails and keeps no samples.
TEST(ParticlePropertiesStoredFormTest, ASampleCountTheBytesCannotHoldIsRefused)
{
    StartSerialisation();
    ParticleProperties three = TwoAnimations();
    ParticleProperties four = TwoAnimations();
    four.mAnimations[0].mSamples.mSamples.push_back(NumberedSample(300.0f));
    const Bytes section = DefaultSection(WriteObject(three));
    const Bytes longer = DefaultSection(WriteObject(four));
    size_t countAt = section.size();
    for (size_t at = 0; at + 4 <= section.size(); ++at)
        if (ReadU32(section, at) == 3u && ReadU32(longer, at) == 4u)
        {
            countAt = at;
            break;
        }
    ASSERT_LT(countAt, section.size());
    for (const uint32_t bad : {0x10000000u, 0xFFFFFFFFu, 4u})
    {
        SCOPED_TRACE(bad);
        Bytes broken = section;
        std::memcpy(broken.data() + countAt, &bad, 4);
        ParticleProperties read;
        EXPECT_NE(ReadObject(MakeStream(broken), read), eMetaOp_Succeed);
        for (int32_t a = 0; a < read.mAnimations.GetSize(); ++a)
            EXPECT_LE(read.mAnimations[a].mSamples.GetSampleCount(), 3);
    }
}
} // namespace
