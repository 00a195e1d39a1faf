#pragma once

// SoundSnapshotInstance: the snapshot module. While "Sound Snapshot - Active" is true the mixer
// snapshot its agent names plays, with "Sound Snapshot - Intensity" as its controller's
// contribution. It always counts as looping, so every play-state change stops the running
// snapshot before starting it again.

#include "meta/MetaFwd.h"
#include "scene/sound/SoundGenericPlaybackModule.h"
#include "sound/SoundEventName.h"

class ResourceConcreteLocation;

class SoundSnapshotInstance : public SoundGenericPlaybackModuleInstance<SoundSnapshotInstance>
{
public:
    explicit SoundSnapshotInstance(Agent* agent);
    ~SoundSnapshotInstance();

    // Writes "module_soundsnapshot.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    static void SetupModule(Agent* agent);

    void BuildSoundReference(SoundReference& reference);
    void PreparePlayParameters(SoundPlayParameters&) {}
    void ApplyChannelParameters(SoundSystem*, const SoundModulePlaying&) {}

    static const KeyBinding kKeyBindings[3];

    SoundEventName<1> mSnapshotEvent;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundSnapshotInstance>)
{
    return "SoundSnapshotInstance";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundSnapshotInstance>();
