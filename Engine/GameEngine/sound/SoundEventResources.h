#pragma once

// Played events and snapshots as resource objects, made on demand from their GUID names so that
// handles, chores and property sets can hold them like any resource: the first request makes the
// object and keeps it in the object cache for good; later requests find it.

#include "core/text/Symbol.h"
#include "resources/Handle.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"

Handle<SoundEventData> FindOrCreateSoundEventData(Symbol eventGuid);
Handle<SoundEventSnapshotData> FindOrCreateSoundEventSnapshotData(Symbol snapshotGuid);
