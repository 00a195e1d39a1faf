#pragma once

// Stand-in for the played sound snapshot until sound events are built: its described name and the
// flags of a resource without a file of its own that preloading hands to the sound system, so that
// handles and animated values can name snapshots. Its description has no members and no object
// functions, so no snapshot object is created yet; the full description comes with the sound system.

#include "resources/ResourceStandIn.h"

class SoundEventSnapshotData
{
};

RESOURCE_STAND_IN_DECLARATIONS(SoundEventSnapshotData, "SoundEventSnapshotData")
