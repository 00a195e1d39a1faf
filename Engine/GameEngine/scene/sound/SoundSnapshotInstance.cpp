// The snapshot module: its keys, its sound reference, its module file and its description.

#include "scene/sound/SoundSnapshotInstance.h"

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundGenericPlaybackModule.inl"
#include "scene/sound/SoundModuleSetup.h"
#include "sound/SoundEventResources.h"

template class SoundGenericPlaybackModuleInstance<SoundSnapshotInstance>;

namespace
{
using SoundSnapshotBase = SoundGenericPlaybackModuleInstance<SoundSnapshotInstance>;
} // namespace

const SoundSnapshotInstance::KeyBinding SoundSnapshotInstance::kKeyBindings[3] = {
    {&SoundModuleKeys::kSoundSnapshot[0],
     &StoreSoundModuleEventName<SoundSnapshotInstance, &SoundSnapshotInstance::mSnapshotEvent, 1>},
    {&SoundModuleKeys::kSoundSnapshot[1], &StoreSoundModuleFloat<SoundSnapshotInstance, &SoundSnapshotBase::mVolume>},
    {&SoundModuleKeys::kSoundSnapshot[2], &StoreSoundModuleBool<SoundSnapshotInstance, &SoundSnapshotBase::mbPlay>},
};

SoundSnapshotInstance::SoundSnapshotInstance(Agent* agent) : SoundSnapshotBase(agent)
{
    // A snapshot always restarts on a play-state change.
    mbLoop = true;
    BindKeys();
}

SoundSnapshotInstance::~SoundSnapshotInstance()
{
    Release();
}

void SoundSnapshotInstance::BuildSoundReference(SoundReference& reference)
{
    if (mSnapshotEvent.mEventGuid.IsEmpty())
    {
        reference = SoundReference();
        return;
    }
    reference.mhSound = FindOrCreateSoundEventSnapshotData(mSnapshotEvent.mEventGuid);
    reference.mEventName = Symbol();
    reference.mKind = SoundReference::eKind_EventSnapshotData;
}

bool SoundSnapshotInstance::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, SoundModuleKeys::kSoundSnapshot);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::SoundSnapshot).mpFileName),
                                      module);
}

void SoundSnapshotInstance::SetupModule(Agent* agent)
{
    AddSoundModuleInstance<SoundSnapshotInstance>(agent, ModuleId::SoundSnapshot);
}

namespace
{
void DescribeSoundSnapshotInstance(MetaClassDescription* d)
{
    BeginDescription<SoundSnapshotInstance>(d, "SoundSnapshotInstance");
}
} // namespace

META_DESCRIPTION_GETTER(SoundSnapshotInstance, &DescribeSoundSnapshotInstance)
