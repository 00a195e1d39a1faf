// The listener interface module: its keys, its set-up, its module file and its description.

#include "scene/sound/SoundListenerInterface.h"

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundInterfaceModule.h"

#include <algorithm>
#include <iterator>

namespace
{
const auto& kListenerKeys = SoundModuleKeys::kSoundListenerInterface;

const SoundInterfaceKeyBinding<SoundListenerInterface> kListenerKeyBindings[] = {
    {&kListenerKeys[0], &SoundListenerInterface::OnListenerAgentChanged},
    {&kListenerKeys[1], &SoundListenerInterface::OnPlayerOriginChanged},
    {&kListenerKeys[2], &SoundListenerInterface::OnMaxMoveDistanceChanged},
};
} // namespace

SoundListenerInterface::SoundListenerInterface(Agent* agent) : mpAgent(agent)
{
    BindSoundInterfaceKeys(this, mpAgent, kListenerKeyBindings);
}

SoundListenerInterface::~SoundListenerInterface()
{
    ReleaseSoundInterfaceModule(mpAgent, &Scene::mListenerAgentName, this);
    mListenerAgentName = String();
    mPlayerOriginName = String();
}

void SoundListenerInterface::OnListenerAgentChanged()
{
    mListenerAgentName = ReadSoundInterfaceKey(mpAgent, kListenerKeys[0], String());
}

void SoundListenerInterface::OnPlayerOriginChanged()
{
    mPlayerOriginName = ReadSoundInterfaceKey(mpAgent, kListenerKeys[1], String());
}

void SoundListenerInterface::OnMaxMoveDistanceChanged()
{
    mMaxMoveDistance = ReadSoundInterfaceKey(mpAgent, kListenerKeys[2], kListenerKeys[2].mDefault);
}

bool SoundListenerInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, kListenerKeys);
    return WritePropertySetToLocation(
        location, String(GetModulePropertyFileRow(ModuleId::SoundListenerInterface).mpFileName), module);
}

void SoundListenerInterface::SetupModule(Agent* agent)
{
    SetupSoundInterfaceModule<SoundListenerInterface>(agent, ModuleId::SoundListenerInterface,
                                                      &Scene::mListenerAgentName);
}

SoundListenerInterface* SoundListenerInterface::Find(const Symbol& agentName)
{
    return FindSoundInterfaceModule<SoundListenerInterface>(agentName);
}

bool SoundListenerInterface::IsInterfaceKey(Symbol key)
{
    // Hashed once: the music refresh asks about every key of its agent each frame.
    static_assert(std::size(kListenerKeys) == 3, "one symbol per key row");
    static const Symbol kKeys[] = {Symbol(kListenerKeys[0].mpKey), Symbol(kListenerKeys[1].mpKey),
                                   Symbol(kListenerKeys[2].mpKey)};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

float SoundListenerInterface::GetGlideDistance(Scene* scene)
{
    if (scene == nullptr || scene->mListenerAgentName.IsEmpty())
        return 0.0f;
    // The key of the agent's set, not the module's copy.
    return ReadSoundInterfaceKey(Agent::FindAgent(scene->mListenerAgentName), kListenerKeys[2], 0.0f);
}

namespace
{
void DescribeSoundListenerInterface(MetaClassDescription* d)
{
    BeginDescription<SoundListenerInterface>(d, "SoundListenerInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundListenerInterface, &DescribeSoundListenerInterface)
