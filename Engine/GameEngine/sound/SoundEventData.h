#pragma once

// SoundEventData: a sound event as a resource. An event has no data of its own: asking for one by
// name makes it, and the sound system tells whether the event exists when it plays. The object keeps
// the event's name (twice: the name and the event it stands for, kept equal), the length the sound
// system reported and the record it belongs to.
//
// The sound system sits beside the resource (below the chores that play events), so what the event
// asks of it goes through slots: the length of an event and the play of a prepared request, which
// the sound system fills, and the filling of that request for a chore resource, which the chores
// fill. An empty slot answers a length of 0, which is never kept, and channel 0.
//
// Main thread only, apart from the slots (set once by their owners, read from any thread).

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"

class Agent;
class ChoreResource;
class PlaybackController;
class PropertySet;

// What a play call hands to the sound system: which sound, who plays it (the agent, the sound's own
// controller and the parent whose time it follows, the chore resource and its property set) and how
// (bus, position, volume, voice line). The controllers travel as plain pointers: the record is built
// on the stack for one play, and the sound system takes its own references on what it keeps.
struct SoundPlaybackRecord
{
    HandleBase mhSound;
    // The sound's property set: a chore resource's audio properties, or empty (a sound file then
    // plays with its own).
    HandleBase mhProperties;
    // The agent, as its weak-pointer base (the agent's type belongs to the scene layer).
    WeakPtr<WeakPointerID> mpAgent;
    PlaybackController* mpController = nullptr;
    PlaybackController* mpParentController = nullptr;
    ChoreResource* mpChoreResource = nullptr;
    // The bus the sound plays on; empty: the sound's own choice.
    Symbol mBus;
    // A voice line played by a dialog event: the wave's name (empty: the wave of the line id), and
    // the owner whose dialog wave map is searched when the record has no agent (with an agent, the
    // agent's name is the owner).
    Symbol mDialogWave;
    Symbol mDialogSpeaker;
    // An explicit position (when given) and whether the sound is positioned.
    Vector3 mPosition;
    uint32_t mLineId = 0;
    // The channel's volume when the record is direct.
    float mVolume = 1.0f;
    bool mbPositionGiven = false;
    bool mbLanguage = false;
    bool mb3D = false;
    // The channel takes its volume and bus from this record instead of following a controller; its
    // id is then attached to no controller.
    bool mbDirect = false;
    // The sound's length was not known when it started: the controller's length is provisional.
    bool mbLengthPending = false;
};

// A sound that a chore plays, prepared for the sound system: the record, and the ranges of chore
// time in which it plays. A voice line adds its animation's name and its voice.
struct SoundPlayRequest : SoundPlaybackRecord
{
    struct Range
    {
        float mStart = 0.0f;
        float mEnd = 0.0f;
    };

    SoundPlayRequest() = default;
    // A request with no ranges: one channel for the whole playback.
    explicit SoundPlayRequest(const SoundPlaybackRecord& record) : SoundPlaybackRecord(record) {}

    // Empty: one channel for the whole playback; otherwise one channel per range.
    DCArray<Range> mRanges;
    // A channel is stopped as soon as the parent's time passes its range's end.
    bool mbStopAtRangeEnd = false;
    Symbol mLineAnimationName;
    HandleBase mhVoiceData;
};

class SoundEventData
{
public:
    // The sound system's length of an event in seconds (0 while it is disabled).
    using LengthQuery = float (*)(const Symbol& eventName);
    static void SetLengthQuery(LengthQuery query);

    // The sound system's play of a prepared request: the channel the sound plays on, which it
    // attaches to the request's controller.
    using PreparedPlayer = int32_t (*)(SoundPlayRequest& request);
    static void SetPreparedPlayer(PreparedPlayer player);
    // Runs the prepared player; channel 0 while it is empty.
    static int32_t PlayPrepared(SoundPlayRequest& request);

    // Plays the event for a chore resource: the request is the chore's attach request (its type
    // belongs to the chores, above the sound layer); the player fills a SoundPlayRequest from it and
    // answers the channel PlayPrepared gave.
    using ChoreResourcePlayer = int32_t (*)(SoundEventData& event, void* attachRequest);
    static void SetChoreResourcePlayer(ChoreResourcePlayer player);
    // Runs the chore resource player; 0 while it is empty.
    int32_t PlayForChoreResource(void* attachRequest);

    SoundEventData() = default;
    // An event made by name, as a request for it builds one: no length, no record.
    explicit SoundEventData(const Symbol& eventName) : mEventName(eventName), mEvent(eventName) {}

    // The kept length while it is above 0 and no recompute is asked, else the sound system's answer,
    // which is kept.
    float GetLength(bool recompute = false);

    Symbol mEventName;
    // The event the object stands for; always equal to mEventName.
    Symbol mEvent;
    // Seconds; 0 or below: not known yet.
    float mLength = 0.0f;
    // The record the object is attached to (set when it is).
    Ptr<HandleObjectInfo> mpHandleObjectInfo;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventData>)
{
    return "SoundEventData";
}
// No members, no extension, flags 0x3000000 (no file of its own, never preloaded); its operations
// (sound/SoundEventDataDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventData>();

// Start-up: builds the description of SoundEventData.
void RegisterSoundEventDataType();
