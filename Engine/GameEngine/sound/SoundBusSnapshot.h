#pragma once

// Stand-ins for a scene's bus snapshot resources until scene sound settings are built: the
// described names and extensions ("bussnapshot", "snapshotsuite"), so that handles and animated
// values can name snapshots and suites. Their descriptions have no members and no object
// functions, so none is created or loaded yet; the full descriptions come with the scene's sound
// settings.

#include "resources/ResourceStandIn.h"

namespace SoundBusSnapshot
{

class Snapshot
{
};

class SnapshotSuite
{
};

} // namespace SoundBusSnapshot

RESOURCE_STAND_IN_DECLARATIONS(SoundBusSnapshot::Snapshot, "SoundBusSnapshot::Snapshot")
RESOURCE_STAND_IN_DECLARATIONS(SoundBusSnapshot::SnapshotSuite, "SoundBusSnapshot::SnapshotSuite")
