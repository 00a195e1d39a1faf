// The reverb interface module: its keys, its set-up, its module file and its description.

#include "scene/sound/SoundReverbInterface.h"

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundInterfaceModule.h"

#include <algorithm>
#include <iterator>

namespace
{
const auto& kReverbKeys = SoundModuleKeys::kSoundReverbInterface;

const SoundInterfaceKeyBinding<SoundReverbInterface> kReverbKeyBindings[] = {
    {&kReverbKeys[0], &SoundReverbInterface::OnSnapshotChanged},
    {&kReverbKeys[1], &SoundReverbInterface::OnIntensityChanged},
};
} // namespace

SoundReverbInterface::SoundReverbInterface(Agent* agent) : mpAgent(agent)
{
    BindSoundInterfaceKeys(this, mpAgent, kReverbKeyBindings);
}

SoundReverbInterface::~SoundReverbInterface()
{
    ReleaseSoundInterfaceModule(mpAgent, &Scene::mReverbAgentName, this);
}

void SoundReverbInterface::OnSnapshotChanged()
{
    mSnapshot.TakeNames(ReadSoundInterfaceKey(mpAgent, kReverbKeys[0], SoundEventName<1>()));
}

void SoundReverbInterface::OnIntensityChanged()
{
    mIntensity = ReadSoundInterfaceKey(mpAgent, kReverbKeys[1], kReverbKeys[1].mDefault);
}

bool SoundReverbInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, kReverbKeys);
    return WritePropertySetToLocation(
        location, String(GetModulePropertyFileRow(ModuleId::SoundReverbInterface).mpFileName), module);
}

void SoundReverbInterface::SetupModule(Agent* agent)
{
    SetupSoundInterfaceModule<SoundReverbInterface>(agent, ModuleId::SoundReverbInterface, &Scene::mReverbAgentName);
}

SoundReverbInterface* SoundReverbInterface::Find(const Symbol& agentName)
{
    return FindSoundInterfaceModule<SoundReverbInterface>(agentName);
}

bool SoundReverbInterface::IsInterfaceKey(Symbol key)
{
    // Hashed once: the music refresh asks about every key of its agent each frame.
    static_assert(std::size(kReverbKeys) == 2, "one symbol per key row");
    static const Symbol kKeys[] = {Symbol(kReverbKeys[0].mpKey), Symbol(kReverbKeys[1].mpKey)};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

namespace
{
void DescribeSoundReverbInterface(MetaClassDescription* d)
{
    BeginDescription<SoundReverbInterface>(d, "SoundReverbInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundReverbInterface, &DescribeSoundReverbInterface)
