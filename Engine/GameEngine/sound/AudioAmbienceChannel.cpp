#include "sound/AudioAmbienceChannel.h"

#include "fmod/FmodStudio.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioThreadState.h"

#include <cmath>
#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr double kAmbienceRandomScale = 1.0 / 4294967296.0;
constexpr float kAmbienceRollPercent = 100.0f;
// Parameters the game drives itself: never rolled.
constexpr const char* kUnrolledParameters[] = {"Stop Trigger", "LangRes Trigger"};

bool HasAmbienceChannelBegunStopping(const Channel& channel)
{
    const ChannelLifeState state = channel.GetState();
    return !(state < ChannelLifeState::Stopping || state == ChannelLifeState::Suspended);
}

bool IsRolledParameter(const FMOD_STUDIO_PARAMETER_DESCRIPTION& parameter)
{
    if (parameter.type != FMOD_STUDIO_PARAMETER_GAME_CONTROLLED || parameter.name == nullptr)
        return false;
    for (const char* name : kUnrolledParameters)
        if (std::strcmp(parameter.name, name) == 0)
            return false;
    return true;
}
} // namespace

void PtrModifyRefCount(AmbienceDefinitionCopy* copy, int delta)
{
    if (copy != nullptr && copy->mRefCount.fetch_add(delta) + delta == 0)
        delete copy;
}

AmbienceChannel::AmbienceChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                                 const Ptr<AmbienceDefinitionCopy>& definition, Symbol key)
    : Channel(state, audioId, ChannelKind::Ambience, parameters, key), mDefinition(definition)
{
    mParameters.looped = 1;
}

// The events were told to stop already: by ReleaseResources on the way to the stopped state, or by
// the thread's end, which stops every channel. Looking them up here could walk a channel map that is
// being destroyed around this channel.
AmbienceChannel::~AmbienceChannel() = default;

void AmbienceChannel::SetRandomSource(AmbienceRandomSource source, void* context)
{
    mRandomSource = source;
    mRandomContext = context;
}

uint32_t AmbienceChannel::NextRandom()
{
    return mRandomSource != nullptr ? mRandomSource(mRandomContext) : mOwner.mRandom.Next();
}

float AmbienceChannel::RandomIn(const TRange<float>& range)
{
    // The ranges come from a data file: one that is not finite must not bring a timer that never
    // runs out or a gain that is not a number into the mix.
    const float value = range.min + (range.max - range.min) * static_cast<float>(NextRandom() * kAmbienceRandomScale);
    return std::isfinite(value) ? value : 0.0f;
}

Ptr<Channel> AmbienceChannel::Recreate()
{
    Ptr<AmbienceDefinitionCopy> copy(new AmbienceDefinitionCopy);
    if (mDefinition)
        copy->events = mDefinition->events;
    return Ptr<Channel>(new AmbienceChannel(mOwner, NextChannelId(mOwner), mParameters, copy, GetKey()));
}

bool AmbienceChannel::Start(float)
{
    if (!mDefinition)
        return true;
    for (const AmbienceEventContext& context : mDefinition->events)
    {
        bool held = false;
        for (const Entry& entry : mEntries)
            held = held || entry.context == &context;
        if (!held)
            mEntries.push_back(Entry{&context});
    }
    return true;
}

Channel* AmbienceChannel::FindEntryChannel(const Entry& entry) const
{
    if (entry.channelId < 0)
        return nullptr;
    if (Channel* channel = mOwner.mChannels.Find(entry.channelId))
        return channel;
    return mOwner.mChannelsAddedMeanwhile.Find(entry.channelId);
}

EventChannel* AmbienceChannel::RunningEventChannel(const Entry& entry)
{
    Channel* channel = FindEntryChannel(entry);
    if (channel == nullptr)
        return nullptr;
    if (channel->GetKind() != ChannelKind::Event)
    {
        channel->Stop(false);
        return nullptr;
    }
    return HasAmbienceChannelBegunStopping(*channel) ? nullptr : static_cast<EventChannel*>(channel);
}

EventChannel* AmbienceChannel::StartEvent(Entry& entry)
{
    // The event carries this channel's parameters, but under no main-thread id: nothing is reported
    // for it.
    ChannelParameters parameters = mParameters;
    parameters.id = -1;
    parameters.bus = 0;
    parameters.snapshot = 0;
    const int32_t audioId = NextChannelId(mOwner);
    RegisterChannel(mOwner, Ptr<Channel>(new EventChannel(mOwner, audioId, parameters, entry.context->eventKey)));
    entry.channelId = audioId;
    Channel* channel = FindEntryChannel(entry);
    if (channel == nullptr)
        return nullptr;
    if (channel->GetKind() != ChannelKind::Event)
    {
        channel->Stop(false);
        return nullptr;
    }
    return static_cast<EventChannel*>(channel);
}

void AmbienceChannel::RollParameters(EventChannel& channel)
{
    FMOD::Studio::EventDescription* description = channel.GetDescription();
    int32_t count = 0;
    if (description == nullptr || description->getParameterCount(&count) != FMOD_OK)
        return;
    for (int32_t index = 0; index < count; ++index)
    {
        FMOD_STUDIO_PARAMETER_DESCRIPTION parameter;
        if (description->getParameterByIndex(index, &parameter) != FMOD_OK || !IsRolledParameter(parameter))
            continue;
        const float value = parameter.minimum + (parameter.maximum - parameter.minimum) *
                                                    static_cast<float>(NextRandom() * kAmbienceRandomScale);
        channel.SetEventParameter(Symbol(parameter.name), value);
    }
}

void AmbienceChannel::Roll(Entry& entry)
{
    const AmbienceEventContext& context = *entry.context;
    EventChannel* running = RunningEventChannel(entry);
    const float roll = static_cast<float>(NextRandom() * kAmbienceRandomScale) * kAmbienceRollPercent;
    if (roll > context.playChance)
    {
        if (running != nullptr)
            running->Stop(false);
        entry.channelId = -1;
        entry.timer = RandomIn(context.silentTime);
        return;
    }
    entry.volumeDb = RandomIn(context.volumeDb);
    if (running != nullptr)
        entry.fadeId = running->SetFade(entry.fadeId, entry.volumeDb, RandomIn(context.volumeFadeTime));
    else if (!IsStopRequested())
    {
        running = StartEvent(entry);
        if (running != nullptr)
            entry.fadeId = running->SetFade(-1, entry.volumeDb, 0.0f);
    }
    if (running != nullptr)
        RollParameters(*running);
    entry.timer = RandomIn(context.playTime);
}

void AmbienceChannel::Update(float seconds)
{
    if (IsPaused())
        return;
    for (Entry& entry : mEntries)
    {
        entry.timer -= seconds;
        if (entry.timer > 0.0f)
            continue;
        Roll(entry);
    }
}

void AmbienceChannel::Stop(bool immediate)
{
    for (const Entry& entry : mEntries)
        if (Channel* channel = FindEntryChannel(entry))
            channel->Stop(immediate);
}

void AmbienceChannel::ReleaseResources()
{
    if (mOwner.mQuitCounter.load() != 0)
        return;
    for (const Entry& entry : mEntries)
        if (Channel* channel = FindEntryChannel(entry))
            channel->Stop(false);
}

void AmbienceChannel::ApplyVolume(float level)
{
    for (const Entry& entry : mEntries)
        if (Channel* channel = FindEntryChannel(entry))
            channel->SetVolume(level);
}

void AmbienceChannel::ApplyPaused(bool paused)
{
    for (const Entry& entry : mEntries)
        if (Channel* channel = FindEntryChannel(entry))
            channel->SetPaused(paused);
}

bool AmbienceChannel::IsPlaying()
{
    if (!HasAmbienceChannelBegunStopping(*this))
        return true;
    for (const Entry& entry : mEntries)
        if (Channel* channel = FindEntryChannel(entry); channel != nullptr && channel->IsPlaying())
            return true;
    return false;
}

} // namespace AudioThread
} // namespace SoundSystemInternal
