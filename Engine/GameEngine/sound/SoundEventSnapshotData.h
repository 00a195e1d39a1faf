#pragma once

// SoundEventSnapshotData: a played Studio snapshot as a resource, like SoundEventData for events.
// Asking for one by name makes it (no file behind it); it keeps the snapshot's name twice (the name
// and the snapshot it stands for, kept equal), a length and the record it belongs to. A snapshot
// lasts half a second when it plays alone; on a chore it is cut at the end of each chore range.
//
// Playing a snapshot for a chore fills a play request from the chore resource, which only the
// chores know how to do: they fill the slot. An empty slot plays nothing (channel 0).

#include <cstdint>

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/HandleObjectInfo.h"

class SoundEventSnapshotData
{
public:
    static constexpr float kLengthSeconds = 0.5f;

    // Plays the snapshot for a chore resource (the chore's attach request, a type of the chores):
    // fills a request with stop-at-range-end and answers the channel the sound system gave.
    using ChoreResourcePlayer = int32_t (*)(SoundEventSnapshotData& snapshot, void* attachRequest);
    static void SetChoreResourcePlayer(ChoreResourcePlayer player);
    // Runs the chore resource player; 0 while it is empty.
    int32_t PlayForChoreResource(void* attachRequest);

    SoundEventSnapshotData() = default;
    explicit SoundEventSnapshotData(const Symbol& snapshotName) : mSnapshotName(snapshotName), mSnapshot(snapshotName)
    {
    }

    Symbol mSnapshotName;
    // The snapshot the object stands for; always equal to mSnapshotName.
    Symbol mSnapshot;
    // Seconds; 0 or below: not known yet.
    float mLength = 0.0f;
    // The record the object is attached to (set when it is), with one reference.
    Ptr<HandleObjectInfo> mpHandleObjectInfo;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventSnapshotData>)
{
    return "SoundEventSnapshotData";
}
// No members, no extension, flags 0x3000000 (no file of its own, never preloaded); its operations
// (sound/SoundEventSnapshotDataDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventSnapshotData>();
