// The ambience interface module: its keys, the requests it sends, its module file and its
// description.

#include "scene/sound/SoundAmbienceInterface.h"

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModuleSetup.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundData.h"
#include "sound/SoundSystem.h"

namespace
{
namespace Keys = SoundModuleKeys;
using AmbienceHandle = Handle<SoundAmbience::AmbienceDefinition>;

struct AmbienceKeyBinding
{
    const SoundModuleKeyRow* mpRow;
    void (SoundAmbienceInterface::*mpCallback)();
};

// In the order the callbacks are added, and so fired when the module binds.
const AmbienceKeyBinding kAmbienceKeyBindings[] = {
    {&Keys::kSoundAmbienceInterface[0], &SoundAmbienceInterface::OnDefinitionChanged},
    {&Keys::kSoundAmbienceInterface[1], &SoundAmbienceInterface::OnLegacySoundChanged},
    {&Keys::kSoundAmbienceInterface[2], &SoundAmbienceInterface::OnVolumeChanged},
    {&Keys::kSoundAmbienceInterface[3], &SoundAmbienceInterface::OnPlayChanged},
};

SoundReference AmbienceReference(const HandleBase& handle, int32_t kind)
{
    SoundReference reference;
    reference.mhSound = handle;
    reference.mKind = kind;
    return reference;
}

// The key's value when it holds one of the type, else the default.
template <class T>
T ReadAmbienceKey(PropertySet* props, const SoundModuleKeyRow& row, const T& fallback)
{
    const T* value = props != nullptr ? props->GetKeyValue<T>(Symbol(row.mpKey)) : nullptr;
    return value != nullptr ? *value : fallback;
}
} // namespace

SoundAmbienceInterface::SoundAmbienceInterface(Agent* agent) : mpAgent(agent)
{
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    for (const AmbienceKeyBinding& binding : kAmbienceKeyBindings)
        if (FunctionBase* delegate = NewMethodDelegate<SoundAmbienceInterface>(this, binding.mpCallback))
            props->AddKeyCallback(Symbol(binding.mpRow->mpKey), delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

SoundAmbienceInterface::~SoundAmbienceInterface()
{
    if (mpAgent != nullptr)
    {
        // Also when a later set-up has named another agent.
        if (Scene* scene = mpAgent->GetScene())
            scene->mAmbienceAgentName = Symbol();
        if (PropertySet* props = GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    }
    mhDefinition.Clear();
    mhLegacySound.Clear();
    mpAgent = nullptr;
}

PropertySet* SoundAmbienceInterface::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

void SoundAmbienceInterface::Send(const SoundReference& reference) const
{
    Scene* scene = mpAgent != nullptr ? mpAgent->GetScene() : nullptr;
    if (scene != nullptr)
        SoundSystem::SetSceneAmbience(SoundSystem::Get(), Symbol(scene->GetName()), reference);
}

bool SoundAmbienceInterface::IsInterfaceKey(Symbol key)
{
    static const Symbol kKeys[] = {Symbol(Keys::kSoundAmbienceInterface[0].mpKey),
                                   Symbol(Keys::kSoundAmbienceInterface[2].mpKey),
                                   Symbol(Keys::kSoundAmbienceInterface[3].mpKey)};
    for (const Symbol& own : kKeys)
        if (own == key)
            return true;
    return false;
}

bool SoundAmbienceInterface::UsesLegacySound()
{
    if (!mhDefinition.IsEmpty() && mhDefinition.GetObject() != nullptr)
        return false;
    return !mhLegacySound.IsEmpty() && mhLegacySound.GetObject() != nullptr;
}

SoundReference SoundAmbienceInterface::GetAmbienceReference()
{
    if (!mbPlay)
        return SoundReference();
    if (UsesLegacySound())
        return AmbienceReference(mhLegacySound, SoundReference::eKind_SoundData);
    return AmbienceReference(mhDefinition, SoundReference::eKind_Ambience);
}

void SoundAmbienceInterface::OnDefinitionChanged()
{
    mhDefinition = ReadAmbienceKey(GetAgentProps(), Keys::kSoundAmbienceInterface[0], AmbienceHandle());
    if (mbPlay)
        Send(AmbienceReference(mhDefinition, SoundReference::eKind_Ambience));
}

void SoundAmbienceInterface::OnLegacySoundChanged()
{
    mhLegacySound = ReadAmbienceKey(GetAgentProps(), Keys::kSoundAmbienceInterface[1], Handle<SoundData>());
    if (mbPlay && UsesLegacySound())
        Send(AmbienceReference(mhLegacySound, SoundReference::eKind_SoundData));
}

void SoundAmbienceInterface::OnVolumeChanged()
{
    const SoundModuleKeyRow& row = Keys::kSoundAmbienceInterface[2];
    mVolume = ReadAmbienceKey(GetAgentProps(), row, row.mDefault);
}

void SoundAmbienceInterface::OnPlayChanged()
{
    const SoundModuleKeyRow& row = Keys::kSoundAmbienceInterface[3];
    mbPlay = ReadAmbienceKey(GetAgentProps(), row, row.mDefault != 0.0f);
    Send(GetAmbienceReference());
}

bool SoundAmbienceInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, Keys::kSoundAmbienceInterface);
    return WritePropertySetToLocation(
        location, String(GetModulePropertyFileRow(ModuleId::SoundAmbienceInterface).mpFileName), module);
}

void SoundAmbienceInterface::SetupModule(Agent* agent)
{
    if (agent == nullptr || agent->GetNode() == nullptr || !AgentHasModule(agent, ModuleId::SoundAmbienceInterface))
        return;
    if (Scene* scene = agent->GetScene())
        scene->mAmbienceAgentName = agent->GetNameSymbol();
    AddSoundModuleInstance<SoundAmbienceInterface>(agent, ModuleId::SoundAmbienceInterface);
}

namespace
{
void DescribeSoundAmbienceInterface(MetaClassDescription* d)
{
    BeginDescription<SoundAmbienceInterface>(d, "SoundAmbienceInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundAmbienceInterface, &DescribeSoundAmbienceInterface)
