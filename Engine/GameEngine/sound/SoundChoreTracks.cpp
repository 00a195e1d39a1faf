#include "sound/SoundChoreTracks.h"

#include "playback/PlaybackController.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundEventDataKeys.h"
#include "sound/SoundParameterTrack.h"
#include "sound/SoundSceneHooks.h"

#include <utility>
#include <vector>

namespace
{
using TrackValue = std::shared_ptr<const SoundTrackValue>;

// The names an event parameter's contributions are found under: its own name followed by these.
constexpr const char* kEventParameterSuffixAlways = " - Chore";
constexpr const char* kEventParameterSuffixLanguage = " - Chore Language";
constexpr const char* kEventParameterSuffixOther = " - Chore Sfx";

// A chore-driven property: the track it drives and the three names of its contributions.
struct ChoreTrackNames
{
    ChannelPlayback::Track mTrack;
    ChoreContributionNames mNames;
};

struct ChoreTrackKeys
{
    ChoreTrackNames volume{ChannelPlayback::eTrack_Volume,
                           {Symbol("Chore Volume"), Symbol("Chore Language Volume"), Symbol("Chore Sfx Volume")}};
    // The low-level sounds' further contributions.
    ChoreTrackNames lowLevel[4] = {
        {ChannelPlayback::eTrack_Pitch,
         {Symbol("Chore Pitch"), Symbol("Chore Language Pitch"), Symbol("Chore Sfx Pitch")}},
        {ChannelPlayback::eTrack_ReverbWetLevel,
         {Symbol("Chore Reverb Wet Level"), Symbol("Chore Language Reverb Wet Level"),
          Symbol("Chore Sfx Reverb Wet Level")}},
        {ChannelPlayback::eTrack_LowPassCutoff,
         {Symbol("Chore Low Pass Filter Cutoff Frequency"), Symbol("Chore Language Low Pass Filter Cutoff Frequency"),
          Symbol("Chore Sfx Low Pass Filter Cutoff Frequency")}},
        {ChannelPlayback::eTrack_HighPassCutoff,
         {Symbol("Chore High Pass Filter Cutoff Frequency"), Symbol("Chore Language High Pass Filter Cutoff Frequency"),
          Symbol("Chore Sfx High Pass Filter Cutoff Frequency")}},
    };
    Symbol voiceContribution{"voice contribution"};
    Symbol contribution{"contribution"};
    Symbol langResVolume{"LangRes Volume"};
};

// Made once, so that no play builds them.
const ChoreTrackKeys& ChoreTrackNameTable()
{
    static const ChoreTrackKeys keys;
    return keys;
}

bool IsEventKind(int32_t kind)
{
    return kind == SoundReference::eKind_EventData || kind == SoundReference::eKind_EventSnapshotData ||
           kind == SoundReference::eKind_EventByName;
}

void SetUpEventTracks(ChannelPlayback& playback, const SoundChoreHooks& hooks)
{
    if (playback.mpChoreResource != nullptr && hooks.resourceValues != nullptr)
    {
        std::vector<std::pair<Symbol, TrackValue>> values;
        hooks.resourceValues(playback.mpChoreResource, values);
        for (auto& [name, value] : values)
        {
            if (IsChoreSyncKey(name))
                continue;
            ParameterTrack& track = playback.mEventParameterTracks.emplace_back(name);
            track.mpMainValue = std::move(value);
        }
        playback.mTracks[ChannelPlayback::eTrack_LangResVolume].mpMainValue =
            hooks.resourceValue != nullptr
                ? hooks.resourceValue(playback.mpChoreResource, ChoreTrackNameTable().langResVolume)
                : nullptr;
    }
    for (ParameterTrack& track : playback.mEventParameterTracks)
    {
        const ChoreContributionNames names{track.mName + kEventParameterSuffixAlways,
                                           track.mName + kEventParameterSuffixLanguage,
                                           track.mName + kEventParameterSuffixOther};
        GatherChoreContributions(playback.mpController.Get(), playback.mbLanguage, names, track);
    }
}

void SetUpLowLevelTracks(ChannelPlayback& playback, const SoundChoreHooks& hooks)
{
    if (playback.mpChoreResource != nullptr && hooks.resourceValue != nullptr)
    {
        // The volume track has no main value: it consists of its contributions.
        for (int32_t track = ChannelPlayback::eTrack_LangResVolume; track < ChannelPlayback::eTrack_Count; ++track)
            playback.mTracks[track].mpMainValue =
                hooks.resourceValue(playback.mpChoreResource, playback.mTracks[track].mName);
    }
    for (const ChoreTrackNames& entry : ChoreTrackNameTable().lowLevel)
        GatherChoreContributions(playback.mpController.Get(), playback.mbLanguage, entry.mNames,
                                 playback.mTracks[entry.mTrack]);
}
} // namespace

void GatherChoreContributions(PlaybackController* controller, bool language, const ChoreContributionNames& names,
                              ParameterTrack& track)
{
    const auto find = GetSoundSceneHooks().chores.choreAgentValue;
    if (find == nullptr)
        return;
    for (Ptr<PlaybackController> current(controller); current; current = current->GetParent())
    {
        track.AddContribution(find(*current, names.mAlways), current.Get());
        track.AddContribution(find(*current, language ? names.mLanguage : names.mOther), current.Get());
    }
}

void SetUpChoreTracks(ChannelPlayback& playback)
{
    const SoundChoreHooks& hooks = GetSoundSceneHooks().chores;
    if (playback.mpChoreResource != nullptr && hooks.resourceValue != nullptr)
    {
        playback.mpContributionCurve =
            hooks.resourceValue(playback.mpChoreResource, ChoreTrackNameTable().voiceContribution);
        if (!playback.mpContributionCurve)
            playback.mpContributionCurve =
                hooks.resourceValue(playback.mpChoreResource, ChoreTrackNameTable().contribution);
    }
    GatherChoreContributions(playback.mpController.Get(), playback.mbLanguage, ChoreTrackNameTable().volume.mNames,
                             playback.mTracks[ChoreTrackNameTable().volume.mTrack]);
    if (IsEventKind(playback.mReference.mKind))
        SetUpEventTracks(playback, hooks);
    else
        SetUpLowLevelTracks(playback, hooks);
}
