// The sound data module: the property set "module_sound_data.prop" that every sound's own set
// ("<sound>.prop") must descend from, its keys and defaults, and the choice between a sound's own
// set and the module set. No agent gets this module: the set exists to be the parent of the
// per-sound sets, which the channel code reads when it plays a sound.

#include "sound/SoundData.h"

#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
template <class T>
void WriteSoundDataKey(PropertySet& set, const char* key, const T& value)
{
    set.SetKeyValue(Symbol(key), value);
}

// The keys in the order they are created.
void WriteSoundDataModuleDefaults(PropertySet& set)
{
    WriteSoundDataKey(set, "Sound Data: Volume dB", 0.0f);
    WriteSoundDataKey(set, "Sound Data: Reverb Wet Mix dB", 0.0f);
    WriteSoundDataKey(set, "Sound Data: Pitch Cents", int32_t(0));
    WriteSoundDataKey(set, "Sound Data: Bus Override", Symbol());
    WriteSoundDataKey(set, "Sound Data: Play as Stream", false);
    WriteSoundDataKey(set, "Sound Data: Play in 3d On Chore Agent", false);
    WriteSoundDataKey(set, "Sound Data: Enable Low Pass Filter", false);
    WriteSoundDataKey(set, "Sound Data: Enable High Pass Filter", false);
    WriteSoundDataKey(set, "Sound Data: Low Pass Filter Cutoff Frequence", 22000.0f);
    WriteSoundDataKey(set, "Sound Data: High Pass Filter Cutoff Frequence", 0.0f);
    WriteSoundDataKey(set, "Sound Data: Snapshot Override", Handle<SoundBusSnapshot::Snapshot>());
}

Handle<PropertySet> SoundDataModuleHandle()
{
    return Handle<PropertySet>::HandleFromName(Symbol(kSoundDataModuleName));
}
} // namespace

bool SoundData::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundDataModuleDefaults(module);
    return WritePropertySetToLocation(location, String(kSoundDataModuleName), module);
}

Handle<PropertySet> SoundData::GetSoundProperties(const SoundData& sound)
{
    Handle<PropertySet> module = SoundDataModuleHandle();
    const Symbol name = sound.mName + ".prop";
    if (!ResourceExistsAnywhere(name))
        return module;
    Handle<PropertySet> own = Handle<PropertySet>::HandleFromName(name);
    PropertySet* set = own.GetObject();
    if (set == nullptr || !set->IsMyParent(module, true))
        return module;
    return own;
}
