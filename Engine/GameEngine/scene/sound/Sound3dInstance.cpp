// The 3D sound module: its keys, its hooks of the frame's step, its module files and its
// description.

#include "scene/sound/Sound3dInstance.h"

#include "address/ResourceAddress.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundGenericPlaybackModule.inl"
#include "scene/sound/SoundModuleSetup.h"
#include "sound/SoundData.h"

template class SoundGenericPlaybackModuleInstance<Sound3dInstance>;

namespace
{
using Sound3dBase = SoundGenericPlaybackModuleInstance<Sound3dInstance>;
namespace Keys = SoundModuleKeys;
} // namespace

// In the order the callbacks are added, and so fired at construction.
const Sound3dInstance::KeyBinding Sound3dInstance::kKeyBindings[9] = {
    {&Keys::kSound3d[0], &StoreSoundModuleHandle<Sound3dInstance, &Sound3dInstance::mhSound, SoundData>},
    {&Keys::kSound3d[1], &StoreSoundModuleBool<Sound3dInstance, &Sound3dBase::mbPlay>},
    {&Keys::kSound3dParams[0], &StoreSoundModuleFloat<Sound3dInstance, &Sound3dInstance::mMinDistance>},
    {&Keys::kSound3dParams[1], &StoreSoundModuleFloat<Sound3dInstance, &Sound3dInstance::mMaxDistance>},
    {&Keys::kSound3d[2], &StoreSoundModuleBool<Sound3dInstance, &Sound3dBase::mbLoop>},
    {&Keys::kSound3d[3], &StoreSoundModuleFloat<Sound3dInstance, &Sound3dBase::mVolume>},
    {&Keys::kSound3d[4], &StoreSoundModuleFloat<Sound3dInstance, &Sound3dInstance::mPitch>},
    {&Keys::kSound3d[5], &StoreSoundModuleBool<Sound3dInstance, &Sound3dInstance::mbStream>},
    {&Keys::kSound3dParams[2], &StoreSoundModuleBool<Sound3dInstance, &Sound3dBase::mbDrawSpheres>},
};

Sound3dInstance::Sound3dInstance(Agent* agent) : Sound3dBase(agent)
{
    BindKeys();
}

Sound3dInstance::~Sound3dInstance()
{
    Release();
}

void Sound3dInstance::BuildSoundReference(SoundReference& reference)
{
    if (SoundData* sound = mhSound.GetObject())
        sound->SetPlaybackFlag(mbStream);
    reference.mhSound = mhSound;
    reference.mEventName = Symbol();
    reference.mKind = SoundReference::eKind_SoundData;
}

void Sound3dInstance::PreparePlayParameters(SoundPlayParameters& parameters)
{
    parameters.mb3D = true;
}

void Sound3dInstance::ApplyChannelParameters(SoundSystem* system, const SoundModulePlaying& playing)
{
    SoundSystem::SetChannel3dDistances(system, playing.mChannelId, mMinDistance, mMaxDistance);
    SoundSystem::SetPitch(system, playing.mChannelId, mPitch);
}

bool Sound3dInstance::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    const char* paramsName = "module_sound_3d_params.prop";
    PropertySet params;
    WriteSoundModuleKeyDefaults(params, Keys::kSound3dParams);
    if (!WritePropertySetToLocation(location, String(paramsName), params))
        return false;
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, Keys::kSound3d);
    Handle<PropertySet> parent;
    parent.SetObject(ResourceAddress(paramsName), GetMetaClassDescription<PropertySet>());
    module.AddParent(parent, false, false, false, false);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Sound3d).mpFileName), module);
}

void Sound3dInstance::SetupModule(Agent* agent)
{
    AddSoundModuleInstance<Sound3dInstance>(agent, ModuleId::Sound3d);
}

namespace
{
void DescribeSound3dInstance(MetaClassDescription* d)
{
    BeginDescription<Sound3dInstance>(d, "Sound3dInstance");
}
} // namespace

META_DESCRIPTION_GETTER(Sound3dInstance, &DescribeSound3dInstance)
