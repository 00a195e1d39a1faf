#pragma once

// The keys of the sound playback modules and the voice speaker as data: each row gives the key's
// text, the type of its value, its default and how far a change raises the module's dirty level.
// The module files are written from these rows, in row order, and a key callback that finds a value
// of another type (or none) takes the row's default.

#include <cstddef>
#include <cstdint>

class PropertySet;
class Symbol;

enum class SoundModuleKeyType : int32_t
{
    Float,
    Bool,
    SoundHandle,    // Handle<SoundData>
    EventName,      // SoundEventName<0>: sound events
    SnapshotName,   // SoundEventName<1>: snapshots
    DialogName,     // SoundEventName<2>: dialog events
    BankSet,        // Set<FileName<SoundEventBankDummy>>
    AmbienceHandle, // Handle<SoundAmbience::AmbienceDefinition>
    String,         // String
    StringArray,    // DCArray<String>
};

struct SoundModuleKeyRow
{
    const char* mpKey;
    SoundModuleKeyType mType;
    // Float keys: the default; bool keys: non-zero is true. Other types default to empty.
    float mDefault;
    // 0: a change marks nothing.
    int32_t mDirtyLevel;
};

namespace SoundModuleKeys
{
using Type = SoundModuleKeyType;

// "module_sound_3d_params.prop": also read by the channel code for any sound whose own set has them.
inline constexpr SoundModuleKeyRow kSound3dParams[] = {
    {"Sound3d: Min distance", Type::Float, 5.0f, 1},
    {"Sound3d: Max distance", Type::Float, 30.0f, 1},
    {"Sound3d: Draw Min/Max Spheres", Type::Bool, 0.0f, 0},
};

// "module_sound_3d.prop", whose parent is the params set.
inline constexpr SoundModuleKeyRow kSound3d[] = {
    {"Sound3d: Filename", Type::SoundHandle, 0.0f, 3},
    {"Sound3d: Play", Type::Bool, 0.0f, 2},
    {"Sound3d: Loop", Type::Bool, 0.0f, 2},
    {"Sound3d: Volume", Type::Float, 1.0f, 1},
    {"Sound3d: Pitch", Type::Float, 1.0f, 1},
    {"Sound3d: Stream", Type::Bool, 0.0f, 2},
};

// "module_soundsnapshot.prop".
inline constexpr SoundModuleKeyRow kSoundSnapshot[] = {
    {"Sound Snapshot - Snapshot Event", Type::SnapshotName, 0.0f, 3},
    {"Sound Snapshot - Intensity", Type::Float, 1.0f, 1},
    {"Sound Snapshot - Active", Type::Bool, 0.0f, 2},
};

// "module_soundevent_emitter.prop". The legacy maximum distance is 10, not the 30 of the 3D module.
inline constexpr SoundModuleKeyRow kSoundEventEmitter[] = {
    {"Sound Event Emitter - Event Name", Type::EventName, 0.0f, 3},
    {"Sound Event Emitter - Wav File Name (Legacy)", Type::SoundHandle, 0.0f, 3},
    {"Sound Event Emitter - Play in 3d (Legacy)", Type::Bool, 0.0f, 2},
    {"Sound Event Emitter - Stream (Legacy)", Type::Bool, 0.0f, 2},
    {"Sound Event Emitter - Min Distance (Legacy)", Type::Float, 5.0f, 1},
    {"Sound Event Emitter - Max Distance (Legacy)", Type::Float, 10.0f, 1},
    {"Sound Event Emitter - Volume", Type::Float, 1.0f, 1},
    {"Sound Event Emitter - Event is Looping", Type::Bool, 0.0f, 2},
    {"Sound Event Emitter - Play", Type::Bool, 0.0f, 2},
    {"Sound Event Emitter - Show 3d Spheres", Type::Bool, 0.0f, 0},
};

// "module_voicespeaker.prop".
inline constexpr SoundModuleKeyRow kVoiceSpeaker[] = {
    {"Voice Speaker - Dialog Event", Type::DialogName, 0.0f, 0},
    {"Voice Speaker - 3D Dialog Event", Type::DialogName, 0.0f, 0},
    {"Voice Speaker - Sound Banks", Type::BankSet, 0.0f, 0},
};

// "module_sound_reverb_interface.prop". The levels are unused: these modules only copy their keys.
inline constexpr SoundModuleKeyRow kSoundReverbInterface[] = {
    {"Sound Reverb - Snapshot", Type::SnapshotName, 0.0f, 0},
    {"Sound Reverb - Intensity", Type::Float, 1.0f, 0},
};

// "module_sound_listener_interface.prop".
inline constexpr SoundModuleKeyRow kSoundListenerInterface[] = {
    {"Sound Listener - Listener Agent", Type::String, 0.0f, 0},
    {"Sound Listener - Player Origin", Type::String, 0.0f, 0},
    {"Sound Listener - Max Move Distance Before Lerp", Type::Float, 0.0f, 0},
};

// "module_sound_event_preload_interface.prop".
inline constexpr SoundModuleKeyRow kSoundEventPreloadInterface[] = {
    {"Sound Event Preload - Common Folders", Type::StringArray, 0.0f, 0},
    {"Sound Event Preload - Scene Folders", Type::StringArray, 0.0f, 0},
};
} // namespace SoundModuleKeys

// Whether the key is one of the rows.
bool IsSoundModuleKeyOf(const SoundModuleKeyRow* pRows, size_t count, const Symbol& key);

template <size_t N>
bool IsSoundModuleKeyOf(const SoundModuleKeyRow (&rows)[N], const Symbol& key)
{
    return IsSoundModuleKeyOf(rows, N, key);
}

// Stores every row's default into the set, in row order.
void WriteSoundModuleKeyDefaults(PropertySet& props, const SoundModuleKeyRow* pRows, size_t count);

template <size_t N>
void WriteSoundModuleKeyDefaults(PropertySet& props, const SoundModuleKeyRow (&rows)[N])
{
    WriteSoundModuleKeyDefaults(props, rows, N);
}
