// The music interface module: its keys, the requests it sends, its module file and its
// description.

#include "scene/sound/SoundMusicInterface.h"

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModuleSetup.h"
#include "sound/SoundData.h"
#include "sound/SoundSystem.h"

namespace
{
namespace Keys = SoundModuleKeys;

struct MusicKeyBinding
{
    const SoundModuleKeyRow* mpRow;
    void (SoundMusicInterface::*mpCallback)();
};

// In the order the callbacks are added, and so fired when the module binds.
const MusicKeyBinding kMusicKeyBindings[] = {
    {&Keys::kSoundMusicInterface[0], &SoundMusicInterface::OnEventNameChanged},
    {&Keys::kSoundMusicInterface[1], &SoundMusicInterface::OnLegacySoundChanged},
    {&Keys::kSoundMusicInterface[2], &SoundMusicInterface::OnVolumeChanged},
    {&Keys::kSoundMusicInterface[3], &SoundMusicInterface::OnFadeTimeChanged},
    {&Keys::kSoundMusicInterface[4], &SoundMusicInterface::OnPlayChanged},
    {&Keys::kSoundMusicInterface[5], &SoundMusicInterface::OnLoopingChanged},
    {&Keys::kSoundMusicInterface[6], &SoundMusicInterface::OnDontDriftChanged},
};

template <class T>
T ReadMusicKey(PropertySet* props, const SoundModuleKeyRow& row, const T& fallback)
{
    const T* value = props != nullptr ? props->GetKeyValue<T>(Symbol(row.mpKey)) : nullptr;
    return value != nullptr ? *value : fallback;
}

float ReadMusicFloat(PropertySet* props, const SoundModuleKeyRow& row)
{
    return ReadMusicKey(props, row, row.mDefault);
}

bool ReadMusicBool(PropertySet* props, const SoundModuleKeyRow& row)
{
    return ReadMusicKey(props, row, row.mDefault != 0.0f);
}

// The music event by name: kind 4 whatever the name (an empty one plays nothing).
SoundReference MusicEventReference(const SoundEventName<0>& event)
{
    SoundReference reference;
    reference.mEventName = event.mEventGuid;
    reference.mKind = SoundReference::eKind_EventByName;
    return reference;
}

SoundReference MusicLegacyReference(const Handle<SoundData>& sound)
{
    SoundReference reference;
    reference.mhSound = sound;
    reference.mKind = SoundReference::eKind_SoundData;
    return reference;
}
} // namespace

SoundMusicInterface::SoundMusicInterface(Agent* agent) : mpAgent(agent)
{
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    for (const MusicKeyBinding& binding : kMusicKeyBindings)
        if (FunctionBase* delegate = NewMethodDelegate<SoundMusicInterface>(this, binding.mpCallback))
            props->AddKeyCallback(Symbol(binding.mpRow->mpKey), delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

SoundMusicInterface::~SoundMusicInterface()
{
    if (mpAgent != nullptr)
    {
        // Also when a later set-up has named another agent.
        if (Scene* scene = mpAgent->GetScene())
            scene->mMusicAgentName = Symbol();
        if (PropertySet* props = GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    }
    mhLegacySound.Clear();
    mpAgent = nullptr;
}

PropertySet* SoundMusicInterface::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

void SoundMusicInterface::Send(const SoundReference& reference) const
{
    Scene* scene = mpAgent != nullptr ? mpAgent->GetScene() : nullptr;
    if (scene != nullptr)
        SoundSystem::SetSceneMusic(SoundSystem::Get(), Symbol(scene->GetName()), reference);
}

bool SoundMusicInterface::IsInterfaceKey(Symbol key)
{
    static const Symbol kKeys[] = {
        Symbol(Keys::kSoundMusicInterface[0].mpKey), Symbol(Keys::kSoundMusicInterface[1].mpKey),
        Symbol(Keys::kSoundMusicInterface[2].mpKey), Symbol(Keys::kSoundMusicInterface[3].mpKey),
        Symbol(Keys::kSoundMusicInterface[4].mpKey), Symbol(Keys::kSoundMusicInterface[5].mpKey),
        Symbol(Keys::kSoundMusicInterface[6].mpKey),
    };
    for (const Symbol& own : kKeys)
        if (own == key)
            return true;
    return false;
}

bool SoundMusicInterface::UsesLegacySound()
{
    return mEvent.mEventGuid == Symbol() && !mhLegacySound.IsEmpty() && mhLegacySound.GetObject() != nullptr;
}

SoundReference SoundMusicInterface::GetMusicReference()
{
    if (!mbPlay)
        return SoundReference();
    return UsesLegacySound() ? MusicLegacyReference(mhLegacySound) : MusicEventReference(mEvent);
}

void SoundMusicInterface::OnEventNameChanged()
{
    mEvent.TakeNames(ReadMusicKey(GetAgentProps(), Keys::kSoundMusicInterface[0], SoundEventName<0>()));
    if (mbPlay)
        Send(MusicEventReference(mEvent));
}

void SoundMusicInterface::OnLegacySoundChanged()
{
    mhLegacySound = ReadMusicKey(GetAgentProps(), Keys::kSoundMusicInterface[1], Handle<SoundData>());
    if (mbPlay && UsesLegacySound())
        Send(MusicLegacyReference(mhLegacySound));
}

void SoundMusicInterface::OnVolumeChanged()
{
    mVolume = ReadMusicFloat(GetAgentProps(), Keys::kSoundMusicInterface[2]);
}

void SoundMusicInterface::OnFadeTimeChanged()
{
    mFadeTime = ReadMusicFloat(GetAgentProps(), Keys::kSoundMusicInterface[3]);
}

void SoundMusicInterface::OnPlayChanged()
{
    mbPlay = ReadMusicBool(GetAgentProps(), Keys::kSoundMusicInterface[4]);
    Send(GetMusicReference());
}

void SoundMusicInterface::OnLoopingChanged()
{
    mbLooping = ReadMusicBool(GetAgentProps(), Keys::kSoundMusicInterface[5]);
}

void SoundMusicInterface::OnDontDriftChanged()
{
    mbDontDrift = ReadMusicBool(GetAgentProps(), Keys::kSoundMusicInterface[6]);
}

bool SoundMusicInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, Keys::kSoundMusicInterface);
    return WritePropertySetToLocation(
        location, String(GetModulePropertyFileRow(ModuleId::SoundMusicInterface).mpFileName), module);
}

void SoundMusicInterface::SetupModule(Agent* agent)
{
    if (agent == nullptr || agent->GetNode() == nullptr || !AgentHasModule(agent, ModuleId::SoundMusicInterface))
        return;
    if (Scene* scene = agent->GetScene())
        scene->mMusicAgentName = agent->GetNameSymbol();
    AddSoundModuleInstance<SoundMusicInterface>(agent, ModuleId::SoundMusicInterface);
}

namespace
{
void DescribeSoundMusicInterface(MetaClassDescription* d)
{
    BeginDescription<SoundMusicInterface>(d, "SoundMusicInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundMusicInterface, &DescribeSoundMusicInterface)
