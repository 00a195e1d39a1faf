// The sound effects interface module: its set-up, its module file and its description.

#include "scene/sound/SoundSfxInterface.h"

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundInterfaceModule.h"

SoundSfxInterface::~SoundSfxInterface()
{
    ReleaseSoundInterfaceModule(mpAgent, &Scene::mSfxAgentName, this);
}

bool SoundSfxInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    return WritePropertySetToLocation(location,
                                      String(GetModulePropertyFileRow(ModuleId::SoundSfxInterface).mpFileName), module);
}

void SoundSfxInterface::SetupModule(Agent* agent)
{
    SetupSoundInterfaceModule<SoundSfxInterface>(agent, ModuleId::SoundSfxInterface, &Scene::mSfxAgentName);
}

namespace
{
void DescribeSoundSfxInterface(MetaClassDescription* d)
{
    BeginDescription<SoundSfxInterface>(d, "SoundSfxInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundSfxInterface, &DescribeSoundSfxInterface)
