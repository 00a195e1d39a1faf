#pragma once

// Which sound a playback plays: a handle to the sound resource or an event given by name, and the
// kind the handle's type gives. The kind decides how the channel is started and updated.

#include "core/text/Symbol.h"
#include "resources/HandleBase.h"

#include <cstdint>

struct SoundReference
{
    enum Kind : int32_t
    {
        eKind_None = 0,
        eKind_SoundData = 1,
        eKind_EventData = 2,
        eKind_EventSnapshotData = 3,
        eKind_EventByName = 4,
        eKind_Ambience = 5,
    };

    // The kind follows the handle's type; a handle of any other type gives kind 0 and no handle.
    static SoundReference FromHandle(const HandleBase& handle);
    // An event named by its GUID text (kind 4; kind 0 for an empty name), with the kind of event the
    // name stands for (0 event, 1 snapshot, 2 dialog).
    static SoundReference FromEventName(Symbol eventName, int32_t nameKind = 0);

    // Equal kinds and, for an event by name, equal names, otherwise equal handles.
    friend bool operator==(const SoundReference& a, const SoundReference& b);

    // Not kind 0, and either the handle's object loads (on demand) or it names an event. Inline: every
    // channel asks it every frame.
    bool IsPlayable() const
    {
        if (mKind == eKind_None)
            return false;
        if (mKind == eKind_EventByName)
            return mEventName.GetCRC() != 0;
        return mhSound.GetObject() != nullptr;
    }

    HandleBase mhSound;
    Symbol mEventName;
    int32_t mEventNameKind = 0;
    int32_t mKind = eKind_None;
};
