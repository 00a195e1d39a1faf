#pragma once

// SoundEventEmitterInstance: the event emitter module. It plays the sound event its agent names,
// or, without one, a plain sound file (the legacy keys, with 3D, streaming and distances). While
// its sound plays, every float key of the agent other than the emitter's own volume and distances
// is sent to the event as the parameter of the same name, and a change of such a key sends them
// again.

#include <memory>
#include <vector>

#include "containers/Set.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/sound/SoundGenericPlaybackModule.h"
#include "sound/SoundEventName.h"

class ResourceConcreteLocation;
class SoundData;

class SoundEventEmitterInstance : public SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>
{
public:
    explicit SoundEventEmitterInstance(Agent* agent);
    ~SoundEventEmitterInstance();

    // Writes "module_soundevent_emitter.prop".
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    static void SetupModule(Agent* agent);

    void BuildSoundReference(SoundReference& reference);
    void PreparePlayParameters(SoundPlayParameters& parameters);
    void ApplyChannelParameters(SoundSystem* system, const SoundModulePlaying& playing);

    // Sends the agent's float keys (through its parents, in key order) to the channel as event
    // parameters and makes sure each has a callback that raises this instance to level 1. Reads the
    // key records themselves: no key list is gathered and no key looked up.
    void ForwardFloatProperties(SoundSystem* system, int32_t channelId);

    static const KeyBinding kKeyBindings[10];

    SoundEventName<0> mEvent;
    Handle<SoundData> mhLegacySound;
    bool mbLegacy3d = false;
    bool mbLegacyStream = false;
    float mMinDistance = 5.0f;
    float mMaxDistance = 10.0f;

private:
    struct KeyWalkMemo;

    // Makes sure the key has a callback that raises this instance to level 1; true when it has.
    bool Watch(PropertySet& props, Symbol key);

    // The keys given a parameter callback so far, in order: the emitter asks this instead of the
    // property set, whose callback lookup walks every key with callbacks.
    std::vector<Symbol> mWatchedKeys;
    // The records the last pass's walk through the agent's sets answered, and what it walked.
    std::unique_ptr<KeyWalkMemo> mpKeyWalk;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventEmitterInstance>)
{
    return "SoundEventEmitterInstance";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventEmitterInstance>();
