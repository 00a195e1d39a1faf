#pragma once

// The resource handles that are animated value key types, in the engine's registration order: one
// table for every handle key family (KeyframedValue, CompressedKeys and SingleValue of each), which
// share one implementation over Handle<T> and differ only in the resource type. The chore handle is
// not here: only its keyframed values exist, and they come with chores.

#include "dlg/Dlg.h"
#include "language/PhonemeTableFwd.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/Font.h"
#include "render/QXTexture.h"
#include "resources/HandleTypeSupport.h"
#include "scene/WalkBoxes.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"
#include "sound/SoundReverbDefinition.h"

#define ANIMATED_HANDLE_KEY_TYPES(X)             \
    X(Handle<D3DMesh>)                           \
    X(Handle<Dlg>)                               \
    X(Handle<Font>)                              \
    X(Handle<PhonemeTable>)                      \
    X(Handle<PropertySet>)                       \
    X(Handle<SoundData>)                         \
    X(Handle<SoundEventData>)                    \
    X(Handle<SoundEventSnapshotData>)            \
    X(Handle<SoundReverbDefinition>)             \
    X(Handle<SoundBusSnapshot::Snapshot>)        \
    X(Handle<SoundBusSnapshot::SnapshotSuite>)   \
    X(Handle<SoundAmbience::AmbienceDefinition>) \
    X(Handle<QXTexture>)                         \
    X(Handle<WalkBoxes>)
