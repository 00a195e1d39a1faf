// The scene resources that handles and animated values name before their subsystems describe them.

#include "resources/ResourceStandInDescription.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundReverbDefinition.h"
#include "scene/WalkBoxes.h"

RESOURCE_STAND_IN_GETTER(SoundReverbDefinition, "reverb", 0)
RESOURCE_STAND_IN_GETTER(SoundBusSnapshot::Snapshot, "bussnapshot", 0)
RESOURCE_STAND_IN_GETTER(SoundBusSnapshot::SnapshotSuite, "snapshotsuite", 0)
RESOURCE_STAND_IN_GETTER(WalkBoxes, "wbox", 0)
