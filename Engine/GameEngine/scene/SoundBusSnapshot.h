#pragma once

// Stand-ins for a scene's bus snapshot resources until scene sound settings are built: the
// described names and extensions ("bussnapshot", "snapshotsuite"), so that handles and animated
// values can name snapshots and suites. Their descriptions have no members and no object
// functions, so none is created or loaded yet; the full descriptions come with the scene's sound
// settings.

#include "meta/MetaFwd.h"

namespace SoundBusSnapshot {

class Snapshot
{
};

class SnapshotSuite
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Snapshot>)
{
    return "SoundBusSnapshot::Snapshot";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SnapshotSuite>)
{
    return "SoundBusSnapshot::SnapshotSuite";
}

} // namespace SoundBusSnapshot

template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSnapshot::Snapshot>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSnapshot::SnapshotSuite>();
