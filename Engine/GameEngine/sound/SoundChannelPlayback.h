#pragma once

// What drives a channel: the request it was started from (the sound, its property set, the agent,
// the sound's own controller and the parent it follows, the chore resource, bus, position, volume and
// flags) and its own parameters and tracks. Counted (atomically) by the channels that play it and by
// the playback scheduler entry that made it; deleted with its last holder.

#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "resources/HandleBase.h"
#include "sound/SoundParameterTrack.h"
#include "sound/SoundReference.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class ChoreResource;
class PlaybackController;
struct SoundPlayRequest;

struct ChannelPlayback
{
    // The ten tracks, in their fixed order.
    enum Track : int32_t
    {
        eTrack_Volume,
        eTrack_LangResVolume,
        eTrack_Pan,
        eTrack_SurroundDirection,
        eTrack_SurroundExtent,
        eTrack_LfeSend,
        eTrack_Pitch,
        eTrack_ReverbWetLevel,
        eTrack_LowPassCutoff,
        eTrack_HighPassCutoff,
        eTrack_Count,
    };
    static const char* const kTrackNames[eTrack_Count];

    ChannelPlayback();
    ChannelPlayback(const ChannelPlayback&) = delete;
    ChannelPlayback& operator=(const ChannelPlayback&) = delete;

    // The controller stopped: the controllers, the tracks' values and contributions and the event
    // parameter tracks go.
    void Detach();

    // The fields are grouped by use: first what the channel update reads every frame (two cache
    // lines), then the tracks, then what only starts and some kinds of sound read.

    std::atomic<int32_t> mRefCount{0};
    float mVolume = 1.0f;
    // From the request.
    SoundReference mReference;
    // The sound's property set (a handle of any type; read only when it is a loaded property set).
    HandleBase mhProperties;
    Ptr<PlaybackController> mpController;
    Ptr<PlaybackController> mpParentController;
    // The agent playing the sound, as its weak-pointer base (the agent's type is the scene's).
    WeakPtr<WeakPointerID> mpAgent;
    Symbol mBus;
    // Its own.
    float mPitchBase = 1.0f;
    // -1: the sound's own distances.
    float mMinDistance = -1.0f;
    float mMaxDistance = -1.0f;
    // A pending seek; -1: none.
    float mStartOffset = -1.0f;
    bool mbDirect = false;
    bool mb3D = false;
    bool mbPositionGiven = false;
    bool mbLengthPending = false;
    bool mbLanguage = false;
    // The chore resource's contribution curve, when it has one.
    std::shared_ptr<const SoundTrackValue> mpContributionCurve;

    ParameterTrack mTracks[eTrack_Count];

    // From the request, read by starts, positional sounds and event sounds.
    ChoreResource* mpChoreResource = nullptr;
    Vector3 mPosition;
    // A voice line played by a dialog event: the wave's name, or the line id whose "<id>.wav" it is,
    // and the owner the wave map is searched under when the agent is gone.
    Symbol mDialogWave;
    Symbol mDialogSpeaker;
    int32_t mLineId = 0;
    std::vector<ParameterTrack> mEventParameterTracks;
    // Values read from agent properties, by parameter name.
    std::map<Symbol, float> mEventParameterValues;
};

void PtrModifyRefCount(ChannelPlayback* playback, int delta);

// A new playback of the request: its fields, and the tracks its chore resource and the chores
// playing it drive.
Ptr<ChannelPlayback> MakeChannelPlayback(const SoundPlayRequest& request);
