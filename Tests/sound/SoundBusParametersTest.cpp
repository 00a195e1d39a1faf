// The bus-parameter step: the bus setters' epsilon and the "ChangeBusParameter" messages a frame
// sends for the values that changed.

#include "SoundFrameStepSupport.h"

#include "sound/SoundBusParameters.h"

#include <algorithm>
#include <tuple>

namespace
{
using framestep::PostedMessage;
using BusParameter = std::tuple<uint64_t, int32_t, float>;

class BusParameterStep : public framestep::FrameStepTest
{
protected:
    std::vector<BusParameter> Step()
    {
        SoundCommandPosting posting = Frame();
        FlushSoundBusParameters(*mpImpl, posting);
        std::vector<BusParameter> out;
        for (const PostedMessage& message : Taken())
        {
            EXPECT_EQ(message.mId, Symbol("ChangeBusParameter"));
            EXPECT_EQ(message.mPayload.size(), kChangeBusParameterPayloadSize);
            out.emplace_back(message.Field<uint64_t>(0), message.Field<int32_t>(8), message.Field<float>(12));
        }
        return out;
    }
    static uint64_t Key(const char* name) { return Symbol(name).GetCRC(); }
};

TEST_F(BusParameterStep, AValueMovedByTheEpsilonIsNeitherStoredNorSentAndTwiceItIs)
{
    SoundSystemInternal::MainThread::Bus& sfx = AddBus("sfx", 4);
    const struct
    {
        float volume;
        bool sent;
    } cases[] = {{1.000001f, false}, {1.000002f, true}, {1.000003f, false}, {0.5f, true}};
    for (const auto& c : cases)
    {
        sfx.SetVolume(c.volume);
        const std::vector<BusParameter> sent = Step();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.volume;
        if (c.sent)
        {
            EXPECT_EQ(sent[0], BusParameter(Key("sfx"), 1, c.volume));
        }
    }
    // Moves of less than the epsilon each still add up to one that is sent.
    for (int step = 1; step <= 4; ++step)
        sfx.SetHighPassCutoff(1.0f - 0.0000006f * static_cast<float>(step));
    const std::vector<BusParameter> sent = Step();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<1>(sent[0]), 4);
}

TEST_F(BusParameterStep, EachChangedValueGoesOnceWithItsLastValueInKeyAndParameterOrder)
{
    SoundSystemInternal::MainThread::Bus& music = AddBus("music", 1);
    SoundSystemInternal::MainThread::Bus& sfx = AddBus("sfx", 4);
    AddBus("voice", 2);
    sfx.SetHighPassCutoff(0.25f);
    sfx.SetVolume(0.5f);
    sfx.SetVolume(0.75f);
    music.SetLowPassCutoff(0.5f);
    music.SetReverbWetLevel(0.125f);
    std::vector<BusParameter> expected = {
        {Key("music"), 2, 0.125f},
        {Key("music"), 3, 0.5f},
        {Key("sfx"), 1, 0.75f},
        {Key("sfx"), 4, 0.25f},
    };
    if (Symbol("sfx") < Symbol("music"))
        std::rotate(expected.begin(), expected.begin() + 2, expected.end());
    EXPECT_EQ(Step(), expected);
    EXPECT_EQ(music.mDirty | sfx.mDirty, 0u);
    EXPECT_TRUE(Step().empty());

    // In event mode nothing is sent, and the changes wait.
    mpImpl->mbEventMode = true;
    sfx.SetVolume(0.25f);
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(sfx.mDirty, 0x1u);
}

TEST_F(BusParameterStep, AParameterThatDoesNotFitKeepsItsBitAndThoseAfterIt)
{
    SoundSystemInternal::MainThread::Bus& sfx = AddBus("sfx", 4);
    sfx.SetVolume(0.5f);
    sfx.SetReverbWetLevel(0.5f);
    sfx.SetLowPassCutoff(0.5f);
    SetCapacity(2 * 32 + 8); // two messages
    EXPECT_EQ(Step().size(), 2u);
    EXPECT_EQ(sfx.mDirty, 0x4u);
    SetCapacity(4096);
    EXPECT_EQ(Step(), std::vector<BusParameter>{BusParameter(Key("sfx"), 3, 0.5f)});
    EXPECT_EQ(sfx.mDirty, 0u);
}

} // namespace
