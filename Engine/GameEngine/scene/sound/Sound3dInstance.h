#pragma once

// Sound3dInstance: the 3D sound module. It plays one sound file positioned on its agent, with the
// minimum and maximum distance, volume, pitch, looping and streaming its agent's keys give
// ("module_sound_3d.prop", whose parent "module_sound_3d_params.prop" holds the distance keys).
// The channel update keeps a positional channel at its agent's node; the module only starts the
// sound with the 3D flag and pushes the distances and pitch.

#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/sound/SoundGenericPlaybackModule.h"

class ResourceConcreteLocation;
class SoundData;

class Sound3dInstance : public SoundGenericPlaybackModuleInstance<Sound3dInstance>
{
public:
    // Binds the module's keys on the agent's set and fires them once.
    explicit Sound3dInstance(Agent* agent);
    ~Sound3dInstance();

    // Writes "module_sound_3d_params.prop", then "module_sound_3d.prop" with the first as parent.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    // A new instance on the agent's node when its properties inherit the module.
    static void SetupModule(Agent* agent);

    // The hooks of the frame's step.
    void BuildSoundReference(SoundReference& reference);
    void PreparePlayParameters(SoundPlayParameters& parameters);
    void ApplyChannelParameters(SoundSystem* system, const SoundModulePlaying& playing);

    static const KeyBinding kKeyBindings[9];

    Handle<SoundData> mhSound;
    bool mbStream = false;
    float mMinDistance = 5.0f;
    float mMaxDistance = 30.0f;
    float mPitch = 1.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Sound3dInstance>)
{
    return "Sound3dInstance";
}
// Size and the delete and destroy functions only: instances are made by the module set-up.
template <>
MetaClassDescription* GetMetaClassDescription<Sound3dInstance>();
