// The audio thread's ambience channel against the FMOD stand-in: rolls from a fixed random source
// start an event under no main-thread id at a volume in dB with its parameters rolled, time the next
// roll, fade a still-playing event, and let it go on a silent roll.

#include "EventChannelTestSupport.h"

#include "sound/AudioAmbienceChannel.h"

#include <limits>

namespace
{

struct FixedAmbienceRolls
{
    std::vector<uint32_t> values;
    size_t next = 0;
};

uint32_t NextFixedAmbienceRoll(void* context)
{
    auto* rolls = static_cast<FixedAmbienceRolls*>(context);
    return rolls->next < rolls->values.size() ? rolls->values[rolls->next++] : 0u;
}

constexpr uint32_t kRollQuarter = 0x40000000u;
constexpr uint32_t kRollHalf = 0x80000000u;
constexpr uint32_t kRollThreeQuarters = 0xC0000000u;
constexpr uint32_t kRollTop = 0xFFFFFFFFu;

class AmbienceChannels : public EventChannels
{
protected:
    AmbienceChannel* PlayAmbience(int32_t id, const std::vector<AmbienceEventContext>& contexts)
    {
        Ptr<AmbienceDefinitionCopy> copy(new AmbienceDefinitionCopy);
        copy->events = contexts;
        AmbienceDefinitionCopy* given = copy.Detach();
        uint8_t payload[144] = {};
        ChannelParameters parameters = Plain();
        std::memcpy(payload, &id, 4);
        std::memcpy(payload + 8, &parameters, kChannelParametersSize);
        std::memcpy(payload + 128, &given, 8);
        const uint64_t key = Symbol("wind.ambience").GetCRC();
        std::memcpy(payload + 136, &key, 8);
        Post("PlayAmbience", payload, sizeof(payload));
        Pass();
        Channel* channel = FindChannel(mState, id);
        if (channel == nullptr || channel->GetKind() != ChannelKind::Ambience)
            return nullptr;
        auto* ambience = static_cast<AmbienceChannel*>(channel);
        ambience->SetRandomSource(&NextFixedAmbienceRoll, &mRolls);
        return ambience;
    }

    static AmbienceEventContext WindContext(float chance)
    {
        AmbienceEventContext context;
        context.eventKey = Symbol(FormatGuidText(EventTestGuid(eEventTest_Wind)));
        context.playChance = chance;
        context.silentTime = {2.0f, 4.0f};
        context.playTime = {1.0f, 3.0f};
        context.volumeDb = {-12.0f, 0.0f};
        context.volumeFadeTime = {0.5f, 1.5f};
        return context;
    }

    FixedAmbienceRolls mRolls;
};

TEST_F(AmbienceChannels, APlayingRollStartsTheEventUnderNoIdAtARolledVolumeAndParameters)
{
    // Play (25 <= 50), volume -6 dB, "Strength" 7.5 ("Stop Trigger" is never rolled), next roll in 2 s.
    mRolls.values = {kRollQuarter, kRollHalf, kRollThreeQuarters, kRollHalf};
    AmbienceChannel* ambience = PlayAmbience(1, {WindContext(50.0f)});
    ASSERT_NE(ambience, nullptr);
    EXPECT_TRUE(ambience->IsLooped());
    ASSERT_EQ(ambience->GetEntries().size(), 1u);
    Pass();
    const AmbienceChannel::Entry& entry = ambience->GetEntries()[0];
    EXPECT_EQ(mRolls.next, 4u);
    EXPECT_FLOAT_EQ(entry.volumeDb, -6.0f);
    EXPECT_FLOAT_EQ(entry.timer, 2.0f);
    ASSERT_GE(entry.channelId, 0);
    Pass();
    auto* event = static_cast<EventChannel*>(mState.mChannels.Find(entry.channelId));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetKind(), ChannelKind::Event);
    EXPECT_EQ(event->GetChannelId(), -1);
    ASSERT_EQ(event->GetFades().size(), 1u);
    EXPECT_FLOAT_EQ(event->GetFades().begin()->second.target, -6.0f);
    EXPECT_EQ(event->GetFades().begin()->first, entry.fadeId);
    ASSERT_NE(event->GetInstance(), nullptr);
    for (const auto& [name, expected] : {std::pair<const char*, float>{"Strength", 7.5f}, {"Stop Trigger", 0.0f}})
    {
        FMOD::Studio::ParameterInstance* parameter = nullptr;
        ASSERT_EQ(event->GetInstance()->getParameter(name, &parameter), FMOD_OK) << name;
        float value = -1.0f;
        parameter->getValue(&value);
        EXPECT_FLOAT_EQ(value, expected) << name;
    }
}

TEST_F(AmbienceChannels, AStillPlayingEventFadesAndASilentRollLetsItGo)
{
    mRolls.values = {kRollQuarter, kRollHalf, 0u, 0u,
                     // At the next roll: play again, -3 dB over 1 s, "Strength" 2.5, next roll in 3 s.
                     kRollQuarter, kRollThreeQuarters, kRollHalf, kRollQuarter, kRollHalf,
                     // Then silent (just above 50), next roll in 3 s.
                     kRollTop, kRollHalf};
    AmbienceChannel* ambience = PlayAmbience(2, {WindContext(50.0f)});
    ASSERT_NE(ambience, nullptr);
    Pass();
    Pass();
    const AmbienceChannel::Entry& entry = ambience->GetEntries()[0];
    const int32_t eventId = entry.channelId;
    ASSERT_GE(eventId, 0);
    EXPECT_FLOAT_EQ(entry.timer, 1.0f);

    AdvanceAudioTestClock(1.0);
    Pass();
    EXPECT_EQ(entry.channelId, eventId) << "a playing event is not started again";
    EXPECT_FLOAT_EQ(entry.volumeDb, -3.0f);
    EXPECT_FLOAT_EQ(entry.timer, 2.0f);
    auto* event = static_cast<EventChannel*>(mState.mChannels.Find(eventId));
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->GetFades().count(entry.fadeId), 1u);
    const ChannelFade& fade = event->GetFades().at(entry.fadeId);
    EXPECT_FLOAT_EQ(fade.target, -3.0f);
    EXPECT_FLOAT_EQ(fade.duration, 1.0f);

    AdvanceAudioTestClock(2.0);
    Pass();
    EXPECT_EQ(entry.channelId, -1);
    EXPECT_FLOAT_EQ(entry.timer, 3.0f);
    // Let go its own way: the event's "Stop Trigger" lets it play out.
    FMOD::Studio::ParameterInstance* trigger = nullptr;
    ASSERT_EQ(event->GetInstance()->getParameter("Stop Trigger", &trigger), FMOD_OK);
    float value = -1.0f;
    trigger->getValue(&value);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(AmbienceChannels, ChanceZeroPlaysOnlyOnARollOfExactlyZeroAndAHundredAlways)
{
    struct Case
    {
        float chance;
        uint32_t roll;
        bool plays;
    };
    const Case cases[] = {{0.0f, 0u, true}, {0.0f, 1u, false}, {100.0f, kRollTop, true}};
    int32_t id = 10;
    for (const Case& c : cases)
    {
        mRolls.values = {c.roll, 0u, 0u, 0u};
        mRolls.next = 0;
        AmbienceChannel* ambience = PlayAmbience(id, {WindContext(c.chance)});
        ASSERT_NE(ambience, nullptr);
        Pass();
        EXPECT_EQ(ambience->GetEntries()[0].channelId >= 0, c.plays) << c.chance << " " << c.roll;
        ++id;
    }
}

TEST_F(AmbienceChannels, RangesThatAreNotFiniteGiveFiniteTimersAndGains)
{
    AmbienceEventContext context = WindContext(100.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    context.playTime = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
    context.volumeDb = {-infinity, infinity};
    mRolls.values = {0u, kRollHalf, kRollHalf, kRollHalf};
    AmbienceChannel* ambience = PlayAmbience(20, {context});
    ASSERT_NE(ambience, nullptr);
    Pass();
    const AmbienceChannel::Entry& entry = ambience->GetEntries()[0];
    EXPECT_TRUE(std::isfinite(entry.timer));
    EXPECT_TRUE(std::isfinite(entry.volumeDb));
    ASSERT_GE(entry.channelId, 0);
    Pass();
    const Channel* event = mState.mChannels.Find(entry.channelId);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(std::isfinite(event->GetFadeGain()));
}

} // namespace
