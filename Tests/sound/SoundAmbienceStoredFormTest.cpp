// The stored ambience definition: its description (extension "ambience", the events; each event
// context's name, chance and four ranges in order), a stored file read back into the definition,
// and the audio thread's copy made from what was read.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "sound/AudioAmbienceDefinitionCopy.h"
#include "sound/SoundAmbience.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using SoundAmbience::AmbienceDefinition;
using SoundAmbience::EventContext;

std::vector<std::string> AmbienceMembersOf(MetaClassDescription* d)
{
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str());
    return members;
}

uint32_t AmbienceFloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// One stored event context as the file holds it.
struct StoredAmbienceEvent
{
    const char* guid;
    const char* displayName;
    float chance;
    float ranges[8]; // silent, play, volume, fade: min then max
};

const StoredAmbienceEvent kStoredAmbienceEvents[] = {
    {"{0b1c2d3e-0000-4000-8000-000000000001}",
     "event:/wind",
     75.0f,
     {2.0f, 4.0f, 1.0f, 3.0f, -12.0f, 0.0f, 0.5f, 1.5f}},
    {"{0b1c2d3e-0000-4000-8000-000000000002}",
     "event:/birds",
     10.0f,
     {5.0f, 9.0f, 0.25f, 0.75f, -6.0f, -3.0f, 0.0f, 2.0f}},
};

// A size block: the size counts its own four bytes.
Bytes AmbienceBlock(const Bytes& inside)
{
    ByteWriter w;
    w.U32(static_cast<uint32_t>(inside.size() + 4)).Append(inside);
    return w.mBytes;
}

// The default section of the file: the events in a block, their count, then each context's
// members in order; the event name is a block holding its base's block of the two Symbols.
Bytes StoredAmbienceSection()
{
    ByteWriter inside;
    inside.U32(static_cast<uint32_t>(std::size(kStoredAmbienceEvents)));
    for (const StoredAmbienceEvent& e : kStoredAmbienceEvents)
    {
        ByteWriter names;
        names.U64(Symbol(e.guid).GetCRC()).U64(Symbol(e.displayName).GetCRC());
        inside.Append(AmbienceBlock(AmbienceBlock(names.mBytes))).U32(AmbienceFloatBits(e.chance));
        for (float bound : e.ranges)
            inside.U32(AmbienceFloatBits(bound));
    }
    return AmbienceBlock(inside.mBytes);
}

void ExpectRange(const TRange<float>& range, float min, float max)
{
    EXPECT_EQ(AmbienceFloatBits(range.min), AmbienceFloatBits(min));
    EXPECT_EQ(AmbienceFloatBits(range.max), AmbienceFloatBits(max));
}
} // namespace

class SoundAmbienceStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(SoundAmbienceStoredFormTest, DescriptionsNameTheExtensionAndTheMembersInOrder)
{
    MetaClassDescription* definition = GetMetaClassDescription<AmbienceDefinition>();
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->GetName().c_str(), "SoundAmbience::AmbienceDefinition");
    EXPECT_STREQ(definition->mpExt, "ambience");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("ambience"), definition);
    EXPECT_EQ(AmbienceMembersOf(definition),
              std::vector<std::string>({"mEvents:DCArray<SoundAmbience::EventContext>"}));

    MetaClassDescription* context = GetMetaClassDescription<EventContext>();
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(context->GetName().c_str(), "SoundAmbience::EventContext");
    EXPECT_EQ(AmbienceMembersOf(context),
              std::vector<std::string>({"mEventname:SoundEventName<0>", "mPlayChance:float",
                                        "mSilentTimeRange:TRange<float>", "mPlayTimeRange:TRange<float>",
                                        "mVolumeRangedB:TRange<float>", "mVolumeFadeTimeRange:TRange<float>"}));
}

TEST_F(SoundAmbienceStoredFormTest, AStoredFileReadsIntoTheDefinitionAndItsCopy)
{
    AmbienceDefinition read;
    ASSERT_EQ(ReadObject(MakeStream(StoredAmbienceSection()), read), eMetaOp_Succeed);
    ASSERT_EQ(read.mEvents.GetSize(), static_cast<int32_t>(std::size(kStoredAmbienceEvents)));

    Ptr<SoundSystemInternal::AudioThread::AmbienceDefinitionCopy> copy =
        SoundSystemInternal::AudioThread::MakeAmbienceDefinitionCopy(read);
    ASSERT_NE(copy.Get(), nullptr);
    ASSERT_EQ(copy->events.size(), std::size(kStoredAmbienceEvents));
    for (size_t i = 0; i < std::size(kStoredAmbienceEvents); ++i)
    {
        const StoredAmbienceEvent& e = kStoredAmbienceEvents[i];
        SCOPED_TRACE(e.displayName);
        const EventContext& context = read.mEvents[static_cast<int32_t>(i)];
        EXPECT_EQ(context.mEventname.mEventGuid, Symbol(e.guid));
        EXPECT_EQ(context.mEventname.mEventDisplayName, Symbol(e.displayName));
        EXPECT_EQ(context.mEventname.mKind, 0);
        EXPECT_EQ(AmbienceFloatBits(context.mPlayChance), AmbienceFloatBits(e.chance));
        ExpectRange(context.mSilentTimeRange, e.ranges[0], e.ranges[1]);
        ExpectRange(context.mPlayTimeRange, e.ranges[2], e.ranges[3]);
        ExpectRange(context.mVolumeRangedB, e.ranges[4], e.ranges[5]);
        ExpectRange(context.mVolumeFadeTimeRange, e.ranges[6], e.ranges[7]);

        // The audio thread's copy names the event by its id and keeps the chance and ranges.
        const SoundSystemInternal::AudioThread::AmbienceEventContext& copied = copy->events[i];
        EXPECT_EQ(copied.eventKey, Symbol(e.guid));
        EXPECT_EQ(AmbienceFloatBits(copied.playChance), AmbienceFloatBits(e.chance));
        ExpectRange(copied.silentTime, e.ranges[0], e.ranges[1]);
        ExpectRange(copied.playTime, e.ranges[2], e.ranges[3]);
        ExpectRange(copied.volumeDb, e.ranges[4], e.ranges[5]);
        ExpectRange(copied.volumeFadeTime, e.ranges[6], e.ranges[7]);
    }

    // Written back, the definition gives the same bytes.
    int32_t result = 0;
    const Bytes written = WriteObject(read, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(written), StoredAmbienceSection());
}

TEST_F(SoundAmbienceStoredFormTest, AnEmptyDefinitionGivesAnEmptyCopyAndACutFileIsRefused)
{
    AmbienceDefinition empty;
    Ptr<SoundSystemInternal::AudioThread::AmbienceDefinitionCopy> copy =
        SoundSystemInternal::AudioThread::MakeAmbienceDefinitionCopy(empty);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_TRUE(copy->events.empty());

    const Bytes whole = MakeStream(StoredAmbienceSection());
    AmbienceDefinition cut;
    EXPECT_NE(ReadObject(WithDefaultSectionCut(whole, 20), cut), eMetaOp_Succeed);
}

TEST_F(SoundAmbienceStoredFormTest, ANewEventContextAlwaysPlaysAndRollsEveryTenToFifteenSeconds)
{
    // Made through its description, as a stream reading an array of contexts makes each one.
    MetaClassDescription* description = GetMetaClassDescription<EventContext>();
    ASSERT_NE(description, nullptr);
    auto* made = static_cast<EventContext*>(description->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mEventname.mEventGuid, Symbol());
    EXPECT_EQ(made->mEventname.mEventDisplayName, Symbol());
    EXPECT_EQ(made->mEventname.mKind, 0);
    EXPECT_EQ(AmbienceFloatBits(made->mPlayChance), AmbienceFloatBits(100.0f));
    ExpectRange(made->mSilentTimeRange, 10.0f, 15.0f);
    ExpectRange(made->mPlayTimeRange, 10.0f, 15.0f);
    ExpectRange(made->mVolumeRangedB, 0.0f, 0.0f);
    ExpectRange(made->mVolumeFadeTimeRange, 0.0f, 0.0f);
    description->Delete(made);

    auto* definition = static_cast<AmbienceDefinition*>(GetMetaClassDescription<AmbienceDefinition>()->New());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->mEvents.GetSize(), 0);
    GetMetaClassDescription<AmbienceDefinition>()->Delete(definition);
}
