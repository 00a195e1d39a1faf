// The voice speaker module: its keys, the dialog bank requests, its module file and its
// description.

#include "scene/sound/VoiceSpeaker.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "sound/SoundContainers.h"
#include "sound/SoundSystem.h"

namespace
{
namespace Keys = SoundModuleKeys;

struct VoiceSpeakerKeyBinding
{
    const SoundModuleKeyRow* mpRow;
    void (VoiceSpeaker::*mpCallback)();
};

// In the order the callbacks are added, and so fired when the module binds.
const VoiceSpeakerKeyBinding kVoiceSpeakerKeyBindings[] = {
    {&Keys::kVoiceSpeaker[0], &VoiceSpeaker::OnDialogEventChanged},
    {&Keys::kVoiceSpeaker[1], &VoiceSpeaker::On3dDialogEventChanged},
    {&Keys::kVoiceSpeaker[2], &VoiceSpeaker::OnSoundBanksKeyChanged},
};

// The dialog event name a key holds; empty when it holds none of that type.
SoundEventName<2> ReadDialogEvent(PropertySet* props, const SoundModuleKeyRow& row)
{
    const auto* value = props != nullptr ? props->GetKeyValue<SoundEventName<2>>(Symbol(row.mpKey)) : nullptr;
    return value != nullptr ? *value : SoundEventName<2>();
}
} // namespace

VoiceSpeaker::VoiceSpeaker(const VoiceSpeaker& other)
    : mpAgent(other.mpAgent), mDialogEvent(other.mDialogEvent), m3dDialogEvent(other.m3dDialogEvent),
      mSoundBanks(other.mSoundBanks)
{
}

VoiceSpeaker::~VoiceSpeaker()
{
    if (mpAgent != nullptr)
    {
        SoundSystem* system = SoundSystem::Get();
        for (const FileName<SoundEventBankDummy>& bank : mSoundBanks)
            SoundSystem::UnloadDialogSoundBank(system, mpAgent->GetNameSymbol(), bank.mFileName);
        if (PropertySet* props = GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    }
    mSoundBanks.clear();
    mpAgent = nullptr;
}

PropertySet* VoiceSpeaker::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

void VoiceSpeaker::Bind(Agent* agent)
{
    mpAgent = agent;
    PropertySet* props = GetAgentProps();
    if (props == nullptr)
        return;
    for (const VoiceSpeakerKeyBinding& binding : kVoiceSpeakerKeyBindings)
        if (FunctionBase* delegate = NewMethodDelegate<VoiceSpeaker>(this, binding.mpCallback))
            props->AddKeyCallback(Symbol(binding.mpRow->mpKey), delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void VoiceSpeaker::OnDialogEventChanged()
{
    mDialogEvent.TakeNames(ReadDialogEvent(GetAgentProps(), Keys::kVoiceSpeaker[0]));
}

void VoiceSpeaker::On3dDialogEventChanged()
{
    m3dDialogEvent.TakeNames(ReadDialogEvent(GetAgentProps(), Keys::kVoiceSpeaker[1]));
}

void VoiceSpeaker::OnSoundBanksKeyChanged()
{
    PropertySet* props = GetAgentProps();
    const BankSet* banks =
        props != nullptr ? props->GetKeyValue<BankSet>(Symbol(Keys::kVoiceSpeaker[2].mpKey)) : nullptr;
    if (banks != nullptr)
    {
        OnSoundBanksChanged(*banks);
        return;
    }
    const BankSet none;
    OnSoundBanksChanged(none);
}

void VoiceSpeaker::OnSoundBanksChanged(const BankSet& banks)
{
    if (&banks == &mSoundBanks)
        return;
    std::vector<FileName<SoundEventBankDummy>> removed;
    std::vector<FileName<SoundEventBankDummy>> added;
    std::set_difference(mSoundBanks.begin(), mSoundBanks.end(), banks.begin(), banks.end(),
                        std::back_inserter(removed));
    std::set_difference(banks.begin(), banks.end(), mSoundBanks.begin(), mSoundBanks.end(), std::back_inserter(added));
    if (removed.empty() && added.empty())
        return;
    SoundSystem* system = SoundSystem::Get();
    const Symbol owner = mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
    for (const FileName<SoundEventBankDummy>& bank : removed)
        SoundSystem::UnloadDialogSoundBank(system, owner, bank.mFileName);
    for (const FileName<SoundEventBankDummy>& bank : added)
        SoundSystem::LoadDialogSoundBank(system, owner, bank.mFileName);
    mSoundBanks = banks;
}

bool VoiceSpeaker::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, Keys::kVoiceSpeaker);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::VoiceSpeaker).mpFileName),
                                      module);
}

void VoiceSpeaker::SetupModule(Agent* agent)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr || !AgentHasModule(agent, ModuleId::VoiceSpeaker))
        return;
    VoiceSpeaker* speaker = new (std::nothrow) VoiceSpeaker();
    if (speaker == nullptr)
        return;
    speaker->Bind(agent);
    if (!node->AddObjData(Symbol(), speaker))
        delete speaker;
}

namespace
{
void DescribeVoiceSpeaker(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<VoiceSpeaker>(d, "VoiceSpeaker");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(VoiceSpeaker, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(VoiceSpeaker, &DescribeVoiceSpeaker)
