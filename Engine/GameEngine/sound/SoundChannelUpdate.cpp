// The channel update: once a frame every channel recomputes its values from its playback (the
// controllers, the chore tracks, the sound's properties and the scene) through the setters, which
// mark only what really changed.

#include "sound/SoundChannelUpdate.h"

#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundSceneHooks.h"

#include <cmath>

namespace
{

using SoundSystemInternal::MainThread::ChannelState;

constexpr float kContributionFirstSample = 1.0f / 30.0f;
constexpr float kContributionSecondSample = 1.0f / 15.0f;
constexpr float kOpenLowPass = 22000.0f;

// The keys of the sound data module that the update reads.
struct SoundPropertyKeys
{
    Symbol volumeDb{"Sound Data: Volume dB"};
    Symbol pitchCents{"Sound Data: Pitch Cents"};
    Symbol playIn3d{"Sound Data: Play in 3d On Chore Agent"};
    Symbol minDistance{"Sound3d: Min distance"};
    Symbol maxDistance{"Sound3d: Max distance"};
    Symbol lowPassEnabled{"Sound Data: Enable Low Pass Filter"};
    Symbol highPassEnabled{"Sound Data: Enable High Pass Filter"};
    Symbol lowPassFrequency{"Sound Data: Low Pass Filter Cutoff Frequence"};
    Symbol highPassFrequency{"Sound Data: High Pass Filter Cutoff Frequence"};
    Symbol reverbWetDb{"Sound Data: Reverb Wet Mix dB"};
    Symbol busOverride{"Sound Data: Bus Override"};
    Symbol snapshotOverride{"Sound Data: Snapshot Override"};
    Symbol logicProperties{"Audio Logic Properties"};
    Symbol agentProperties{"Audio Agent Properties"};
    Symbol voiceBus{"voice"};
    Symbol musicBus{"music"};
    Symbol ambientBus{"ambient"};
    Symbol sfxBus{"sfx"};
};

// Hashed before the engine starts, so that the update reads them without a guard.
const SoundPropertyKeys kUpdateKeys;

PropertySet* LoadedPropertySet(const HandleBase& handle)
{
    // Most sounds have none: answered without a call.
    if (handle.IsNull() || handle.IsEmpty() || handle.GetTypeDescription() != GetMetaClassDescription<PropertySet>() ||
        !handle.IsLoaded())
        return nullptr;
    return static_cast<PropertySet*>(handle.GetObject());
}

template <class T>
T ReadKey(PropertySet* set, Symbol key, T fallback)
{
    if (set == nullptr)
        return fallback;
    const T* value = set->GetKeyValue<T>(key);
    return value != nullptr ? *value : fallback;
}

// The sound's own properties a low-level channel follows; without a property set, the defaults.
struct LowLevelProperties
{
    int32_t pitchCents = 0;
    bool playIn3d = false;
    float minDistance = -1.0f;
    float maxDistance = -1.0f;
    bool lowPass = false;
    bool highPass = false;
    float lowPassFrequency = kOpenLowPass;
    float highPassFrequency = 0.0f;
};

LowLevelProperties ReadLowLevelProperties(PropertySet* properties)
{
    LowLevelProperties values;
    if (properties == nullptr)
        return values;
    const SoundPropertyKeys& keys = kUpdateKeys;
    values.pitchCents = ReadKey<int32_t>(properties, keys.pitchCents, values.pitchCents);
    values.playIn3d = ReadKey<bool>(properties, keys.playIn3d, values.playIn3d);
    values.minDistance = ReadKey<float>(properties, keys.minDistance, values.minDistance);
    values.maxDistance = ReadKey<float>(properties, keys.maxDistance, values.maxDistance);
    values.lowPass = ReadKey<bool>(properties, keys.lowPassEnabled, values.lowPass);
    values.highPass = ReadKey<bool>(properties, keys.highPassEnabled, values.highPass);
    values.lowPassFrequency = ReadKey<float>(properties, keys.lowPassFrequency, values.lowPassFrequency);
    values.highPassFrequency = ReadKey<float>(properties, keys.highPassFrequency, values.highPassFrequency);
    return values;
}

// The hooks the scene layer fills (one object for the program's life), found once.
const SoundSceneHooks& kUpdateSceneHooks = GetSoundSceneHooks();

// A track's value. Most tracks of a sound are not animated: those answer without a call.
inline float EvaluateTrack(const ParameterTrack& track, const PlaybackController* controller, float defaultValue)
{
    if (track.mContributions.empty() && (controller == nullptr || !track.mpMainValue))
        return defaultValue;
    return track.Evaluate(controller, defaultValue);
}

float DecibelsToGain(float decibels)
{
    return std::pow(10.0f, decibels / 20.0f);
}

float SampleCurve(const ChannelPlayback& playback, float time)
{
    if (!playback.mpContributionCurve)
        return 1.0f;
    return ComputeSampleValue(playback.mpContributionCurve->Sample(time));
}

float ContributionScale(const ChannelPlayback& playback)
{
    const PlaybackController* controller = playback.mpController.Get();
    if (controller == nullptr)
        return 1.0f;
    const PlaybackController* parent = playback.mpParentController.Get();
    if (parent == nullptr || parent == controller || controller->mEffectiveContribution != 0.0f ||
        controller->mEffectiveTime >= kContributionSecondSample)
        return controller->mEffectiveContribution;
    // In its first frames a controller has not computed its contribution yet: the chore's curve
    // tells it, when two samples ahead agree.
    const float first = SampleCurve(playback, parent->mEffectiveTime + kContributionFirstSample);
    const float second = SampleCurve(playback, parent->mEffectiveTime + kContributionSecondSample);
    return std::fabs(first - second) <= ChannelState::kEpsilon ? first : 0.0f;
}

void UpdatePosition(ChannelState& channel, const ChannelPlayback& playback)
{
    if (playback.mbPositionGiven)
    {
        channel.SetPosition(playback.mPosition);
        return;
    }
    Vector3 position;
    WeakPointerID* agent = playback.mpAgent.Get();
    const auto query = kUpdateSceneHooks.scene.agentWorldPosition;
    if (agent != nullptr && query != nullptr && query(agent, position))
        channel.SetPosition(position);
}

bool IsBus(const ChannelUpdateContext& context, Symbol bus)
{
    return bus.GetCRC() != 0 && context.mpBuses != nullptr && context.mpBuses->count(bus) != 0;
}

Symbol ChooseBus(const ChannelUpdateContext& context, const ChannelPlayback& playback, PropertySet* properties,
                 const PlaybackController& controller)
{
    if (context.mbEventMode)
        return playback.mBus;
    if (context.mbMixerMode)
    {
        if (IsBus(context, playback.mBus))
            return playback.mBus;
        const Symbol override = ReadKey<Symbol>(properties, kUpdateKeys.busOverride, Symbol());
        return IsBus(context, override) ? override : Symbol();
    }
    if (controller.mFlags.Test(PlaybackController::eController_Voice))
        return kUpdateKeys.voiceBus;
    if (controller.mFlags.Test(PlaybackController::eController_Music))
        return kUpdateKeys.musicBus;
    if (controller.mFlags.Test(PlaybackController::eController_Ambient))
        return kUpdateKeys.ambientBus;
    return kUpdateKeys.sfxBus;
}

Symbol ChooseSnapshot(Symbol bus, PropertySet* properties, const PlaybackController& controller)
{
    if (properties != nullptr)
    {
        using SnapshotHandle = Handle<SoundBusSnapshot::Snapshot>;
        const SnapshotHandle* override = properties->GetKeyValue<SnapshotHandle>(kUpdateKeys.snapshotOverride);
        if (override != nullptr && !override->IsEmpty() && override->GetObject() != nullptr)
            return override->GetObjectName();
    }
    Scene* scene = controller.GetScene();
    const auto suiteOf = kUpdateSceneHooks.scene.sceneSnapshotSuite;
    const SoundBusSnapshot::SnapshotSuite* suite = scene != nullptr && suiteOf != nullptr ? suiteOf(scene) : nullptr;
    if (suite == nullptr)
        return Symbol();
    auto entry = suite->mSnapshotMap.find(bus);
    if (entry == suite->mSnapshotMap.end() || entry->second.GetObject() == nullptr)
        return Symbol();
    return entry->second.GetObjectName();
}

void UpdateLowLevel(ChannelState& channel, ChannelPlayback& playback, const ChannelUpdateContext& context,
                    const PlaybackController& controller, PropertySet* properties)
{
    const PlaybackController* parent = playback.mpParentController.Get();
    const ParameterTrack* tracks = playback.mTracks;

    // The tracks first, so that no value is held across their calls.
    const ParameterTrack& pitchTrack = tracks[ChannelPlayback::eTrack_Pitch];
    const bool pitchSampled = pitchTrack.mpMainValue != nullptr;
    const SoundTrackSample pitchSample =
        pitchSampled ? pitchTrack.mpMainValue->Sample(parent != nullptr ? parent->mEffectiveTime : 0.0f)
                     : SoundTrackSample();
    const float pitchContributions = EvaluateTrack(pitchTrack, nullptr, 1.0f);
    const ParameterTrack& direction = tracks[ChannelPlayback::eTrack_SurroundDirection];
    const ParameterTrack& extent = tracks[ChannelPlayback::eTrack_SurroundExtent];
    const bool surround = direction.mpMainValue && extent.mpMainValue && direction.mpMainValue->GetKeyCount() >= 1 &&
                          extent.mpMainValue->GetKeyCount() > 0;
    float pan = 0.0f;
    float surroundDirection = 0.0f;
    float surroundExtent = 0.0f;
    float lfeSend = 0.0f;
    if (surround)
    {
        surroundDirection = EvaluateTrack(direction, parent, 0.0f);
        surroundExtent = EvaluateTrack(extent, parent, 0.0f);
        lfeSend = EvaluateTrack(tracks[ChannelPlayback::eTrack_LfeSend], parent, 1.0f);
    }
    else
        pan = EvaluateTrack(tracks[ChannelPlayback::eTrack_Pan], parent, 0.0f);
    const float reverbAmount =
        context.mbMixerMode ? EvaluateTrack(tracks[ChannelPlayback::eTrack_ReverbWetLevel], parent, 1.0f) : 1.0f;
    const float lowPassAmount = EvaluateTrack(tracks[ChannelPlayback::eTrack_LowPassCutoff], parent, 1.0f);
    const float highPassAmount = EvaluateTrack(tracks[ChannelPlayback::eTrack_HighPassCutoff], parent, 1.0f);

    const LowLevelProperties own = ReadLowLevelProperties(properties);
    const float centsFactor =
        own.pitchCents == 0 ? 1.0f : std::pow(10.0f, static_cast<float>(own.pitchCents) * 0.30103f * 0.00083333335f);

    // The pitch track blends towards its sample by the sample's contribution.
    if (pitchSampled)
        channel.mPitchTrackValue +=
            (pitchSample.mValue - channel.mPitchTrackValue) * pitchSample.mContribution + pitchSample.mAdditive;
    channel.SetPitch(playback.mPitchBase * centsFactor * channel.mPitchTrackValue * pitchContributions);

    channel.SetSurroundPanning(surround);
    if (surround)
    {
        channel.SetSurround(surroundDirection, surroundExtent);
        channel.SetLfeSend(lfeSend);
    }
    else
        channel.SetPan(pan);

    if (context.mbMixerMode)
        channel.SetReverbWetLevel(DecibelsToGain(ReadKey<float>(properties, kUpdateKeys.reverbWetDb, 0.0f)) *
                                  reverbAmount);
    else if (const auto scale = kUpdateSceneHooks.scene.sceneReverbScale)
        channel.SetReverbWetLevel(scale(playback));

    channel.SetLowPassEnabled(own.lowPass);
    channel.SetHighPassEnabled(own.highPass);
    channel.SetLowPassCutoff((1.0f - lowPassAmount) * (kOpenLowPass - own.lowPassFrequency) + own.lowPassFrequency);
    channel.SetHighPassCutoff(highPassAmount * own.highPassFrequency);

    const Symbol bus = ChooseBus(context, playback, properties, controller);
    channel.SetBus(bus);
    if (context.mbMixerMode)
        channel.SetSnapshot(ChooseSnapshot(bus, properties, controller));
    channel.SetLooped(controller.mFlags.Test(PlaybackController::eController_Looping));
    const bool positional = playback.mb3D || own.playIn3d;
    channel.mbPositional = positional;
    if (positional)
    {
        UpdatePosition(channel, playback);
        channel.SetDistances(playback.mMinDistance >= 0.0f ? playback.mMinDistance : own.minDistance,
                             playback.mMaxDistance >= 0.0f ? playback.mMaxDistance : own.maxDistance);
    }
}

// Copies the float values of the named agent keys into the playback's event parameter values.
void ReadAgentParameters(ChannelPlayback& playback, PropertySet* names, Symbol listKey, PropertySet* agent)
{
    if (names == nullptr || agent == nullptr)
        return;
    const Set<Symbol>* keys = names->GetKeyValue<Set<Symbol>>(listKey);
    if (keys == nullptr)
        return;
    for (const Symbol& key : *keys)
    {
        if (const float* value = agent->GetKeyValue<float>(key))
            playback.mEventParameterValues[key] = *value;
    }
}

void UpdateEventParameters(ChannelState& channel, ChannelPlayback& playback)
{
    UpdatePosition(channel, playback);
    const SoundSceneHooks& hooks = kUpdateSceneHooks;
    if (playback.mpChoreResource != nullptr && hooks.chores.resourceProperties != nullptr)
    {
        PropertySet* lists = hooks.chores.resourceProperties(playback.mpChoreResource);
        ReadAgentParameters(playback, lists, kUpdateKeys.logicProperties,
                            hooks.scene.logicProperties != nullptr ? hooks.scene.logicProperties() : nullptr);
        WeakPointerID* agent = playback.mpAgent.Get();
        ReadAgentParameters(
            playback, lists, kUpdateKeys.agentProperties,
            agent != nullptr && hooks.scene.agentProperties != nullptr ? hooks.scene.agentProperties(agent) : nullptr);
    }
    const PlaybackController* parent = playback.mpParentController.Get();
    for (const ParameterTrack& track : playback.mEventParameterTracks)
        channel.SetEventParameter(track.mName, EvaluateTrack(track, parent, 1.0f));
    for (const auto& [name, value] : playback.mEventParameterValues)
        channel.SetEventParameter(name, value);
}

} // namespace

namespace SoundSystemInternal
{
namespace MainThread
{

void ChannelState::UpdateFromPlayback(const ChannelUpdateContext& context, bool /*first*/)
{
    ChannelPlayback* playback = mpPlayback.Get();
    if (playback == nullptr)
    {
        RequestStop();
        return;
    }
    if (playback->mbDirect)
    {
        SetVolume(playback->mVolume);
        SetBus(playback->mBus);
        return;
    }
    PlaybackController* controller = playback->mpController.Get();
    if (controller == nullptr)
    {
        RequestStop();
        return;
    }
    const int32_t kind = playback->mReference.mKind;
    if (!mbKeepAlive && (kind == SoundReference::eKind_None || !playback->mReference.IsPlayable()))
    {
        RequestStop();
        return;
    }

    const bool realTime = controller->mFlags.Test(PlaybackController::eController_TimeSyncDisabled);
    const PlaybackController* root = controller->GetRoot();
    const bool paused = root->IsPaused();
    const bool forcedSeek = controller->mFlags.Test(PlaybackController::eController_TimeJumped);
    const bool playing = controller->IsPlaying();
    const float timeScale = context.mEngineTimeScale * controller->SceneFactor();

    const PlaybackController* parent = playback->mpParentController.Get();
    const float unscaled = controller->mEffectiveSoundVolume * ContributionScale(*playback) *
                           EvaluateTrack(playback->mTracks[ChannelPlayback::eTrack_Volume], parent, 1.0f) *
                           EvaluateTrack(playback->mTracks[ChannelPlayback::eTrack_LangResVolume], parent, 1.0f) *
                           playback->mVolume;
    PropertySet* properties = LoadedPropertySet(playback->mhProperties);
    const float volume =
        unscaled *
        (properties != nullptr ? DecibelsToGain(ReadKey<float>(properties, kUpdateKeys.volumeDb, 0.0f)) : 1.0f);
    SetVolume(volume >= kAudibleVolume ? volume : 0.0f);
    SetSnapshotIntensity(unscaled);

    RaiseTolerance(timeScale >= 0.9f && timeScale < 1.0f ? 0.625f / timeScale : 0.5f);

    if (kind == SoundReference::eKind_SoundData)
        UpdateLowLevel(*this, *playback, context, *controller, properties);
    else if (kind == SoundReference::eKind_EventData || kind == SoundReference::eKind_EventSnapshotData ||
             kind == SoundReference::eKind_EventByName)
        UpdateEventParameters(*this, *playback);

    const bool pause = paused || timeScale < 0.01f;
    if (playback->mStartOffset >= 0.0f)
    {
        SyncTime(playback->mStartOffset, true);
        playback->mStartOffset = -1.0f;
    }
    else if (!realTime)
        SyncTime(controller->mEffectiveTime, forcedSeek || pause);
    SetPaused(pause);
    if (!playing)
        RequestStop();
}

} // namespace MainThread
} // namespace SoundSystemInternal
