#pragma once

// A scene's bus snapshot ("bussnapshot"): a volume per sound bus and the time to fade to them; and
// a suite of named snapshots ("snapshotsuite"). Scenes name both; the audio thread applies them.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

namespace SoundBusSnapshot
{

class Snapshot
{
public:
    float mfFadeTime = 1.0f;
    Map<Symbol, float> mBusVolumes;
    // Working state of whoever applies the snapshot: zero when made, neither described nor stored.
    uintptr_t mWorkingState[2] = {};
};

class SnapshotSuite
{
public:
    Map<Symbol, Handle<Snapshot>> mSnapshotMap;
};

} // namespace SoundBusSnapshot

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBusSnapshot::Snapshot>)
{
    return "SoundBusSnapshot::Snapshot";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBusSnapshot::SnapshotSuite>)
{
    return "SoundBusSnapshot::SnapshotSuite";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSnapshot::Snapshot>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSnapshot::SnapshotSuite>();
