#pragma once

// The scene's property keys: one table row per key of the scene's own agent, in binding order, each
// naming the key, the value type its callback takes, the scene field it sets and how a new value is
// stored. Binding adds one delegate per row to the agent's property set (the delegate calls the
// scene's setter of that row) and fires them all once, so the scene holds the current values.
//
// A key whose value type belongs to a subsystem not in the engine yet has a row without a value
// type: it is skipped until its owner gives it one, in the same place of the binding order.

#include <cstddef>
#include <cstdint>

#include "resources/Handle.h"

class PropertySet;
class Scene;
class WalkBoxes;

// The type a row's callback takes.
enum class SceneKeyType : uint8_t
{
    Unbound,          // typed by a subsystem that is not built yet
    Color,            // const Color&
    MutableColor,     // Color& (the fog colour's setter takes it so)
    String,           // const String&
    Int,              // int32_t
    UInt,             // uint32_t
    Bool,             // bool
    BoolRef,          // const bool&
    Float,            // float
    Vector3,          // const Vector3&
    Enum,             // an enum wrapper's 32-bit value
    Handle,           // const HandleBase& (texture and probe-data handles)
    SnapshotSuite,    // Handle<SoundBusSnapshot::SnapshotSuite>
    ReverbDefinition, // Handle<SoundReverbDefinition>
    ReverbPreset,     // SoundReverbPreset
    EventBanks,       // const DCArray<FileName<SoundEventBankDummy>>&
    WalkBoxes,        // Handle<WalkBoxes>: locked and loaded while the scene names it
};

// How a row stores a new value.
enum class SceneKeyRule : uint8_t
{
    Plain,             // store
    Dirty,             // when it differs: store and mark the render objects with the row's mask
    ClampAtZero,       // negatives (per component) stored as 0
    PositiveOrZero,    // anything not above 0 stored as 0
    AtLeastEpsilon,    // below 0.000001 stored as 0.000001
    Sign,              // stores whether the value (per component) is below 0
    ActiveCamera,      // the cameras of the camera layers
    RenderOrder,       // the scene's place in the open list
    SaveGameExclusion, // bit 0 of the scene flags
    TimeScale,         // stored when it changes
    AudioAgent,        // the scene's agent of that name, or none
    AudioVolume,       // a process-wide bus volume; negatives ignored
    LightEnvSwitch,    // when it changes: the light manager exists, then dirty
    LightEnvHandle,    // when it differs: the light manager exists, store, dirty
};

struct SceneKeyRow
{
    const char* mpName;
    SceneKeyType mType;
    SceneKeyRule mRule;
    uint32_t mDirtyMask;
    // Bound only when the key exists (in the set or its parents) at binding time.
    bool mbPresentOnly;
};

// The rows in binding order.
size_t GetSceneKeyCount();
const SceneKeyRow& GetSceneKeyRow(size_t index);

// Binds every row that has a value type (present-only rows when their key exists) to the scene's
// setters in the set, then calls every bound setter once with the key's current value.
void BindSceneKeys(Scene* pScene, PropertySet* pSet);
// Removes every callback the set holds for the scene.
void UnbindSceneKeys(Scene* pScene, PropertySet* pSet);

// What the walk-box keys do with a new handle: the old walk boxes lose the lock count the field held,
// the new ones gain one and are loaded at once. An empty `value` only releases.
void SetLockedWalkBoxes(Handle<WalkBoxes>& field, const Handle<WalkBoxes>& value);
