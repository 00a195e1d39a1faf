#include "language/LipSync.h"

#include "animation/AnimOrChore.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "language/AgentModuleComponent.h"
#include "language/LipSyncTableEntry.h"
#include "language/PhonemeTable.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{
const Symbol kPhonemeKey("Phoneme");
const Symbol kPhonemeOverrideKey("Phoneme Override");
const Symbol kPhonemeTableKey("Phoneme Table");
const Symbol kPhonemeEnableKey("Phoneme Enable");
constexpr const char kLipSyncModuleFile[] = "module_lipsync.prop";
} // namespace

LipSync::LipSync() = default;

LipSync::LipSync(const LipSync& other)
    : Periodic(other), mCurrentKey(other.mCurrentKey), mbPhonemeEnable(other.mbPhonemeEnable)
{
}

LipSync::~LipSync()
{
    mCurrentTable = nullptr;
    mTableEntries.clear();
    ClearAgent();
    PlaybackController::FlushDeleted();
}

void LipSync::SetupAgent(Agent* agent, const Handle<PropertySet>& moduleProps)
{
    AddAgentModuleComponent(agent, moduleProps, &LipSync::SetAgent);
}

void LipSync::SetAgent(const Ptr<Agent>& agent)
{
    ClearAgent();
    mAgent = agent;
    PropertySet* props = mAgent ? mAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    props->AddKeyCallback(kPhonemeKey, NewMethodDelegate(this, &LipSync::OnPhonemeKeyChanged));
    props->AddKeyCallback(kPhonemeOverrideKey, NewMethodDelegate(this, &LipSync::OnPhonemeKeyChanged));
    props->AddKeyCallback(kPhonemeTableKey, NewMethodDelegate(this, &LipSync::OnPhonemeTableChanged));
    props->AddKeyCallback(kPhonemeEnableKey, NewMethodDelegate(this, &LipSync::OnPhonemeEnableChanged));
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void LipSync::ClearAgent()
{
    if (!mAgent)
        return;
    if (PropertySet* props = mAgent->GetAgentProps())
        props->RemoveAllCallbacks(static_cast<const void*>(this), Symbol());
    mAgent = nullptr;
}

void LipSync::OnPhonemeKeyChanged(const PhonemeKey& key)
{
    mCurrentKey = key;
    if (mCurrentTable == nullptr)
        return;
    KeyPlayback* record = mCurrentTable->StartKey(key, mAgent);
    if (record == nullptr)
        return;
    record->mTargetContribution = key.mTargetContribution;
    record->mElapsed = 0.0f;
    record->mFadeInTime = key.mFadeInTime;
    record->mHoldTime = key.mHoldTime;
    record->mFadeOutTime = key.mFadeOutTime;
    record->mpController->SetPriority(mNextKeyPriority);
    mNextKeyPriority += kKeyPriorityStep;
}

void LipSync::OnPhonemeTableChanged(const Handle<PhonemeTable>& table)
{
    const Symbol name = table.GetObjectName();
    if (mCurrentTable != nullptr && mCurrentTable->mhTable.GetObjectName() == name)
        return;
    if (table.IsEmpty() || table.GetObject() == nullptr)
    {
        mCurrentTable = nullptr;
        return;
    }
    auto found = mTableEntries.find(name);
    if (found != mTableEntries.end())
    {
        mCurrentTable = found->second.get();
        return;
    }
    std::unique_ptr<TableEntry> entry = TableEntry::Create(mAgent, table, mbPhonemeEnable);
    if (!entry)
    {
        mCurrentTable = nullptr;
        return;
    }
    mCurrentTable = entry.get();
    mTableEntries[name] = std::move(entry);
    if (mAgent)
        mCurrentTable->AttachToAgent(*mAgent);
}

void LipSync::OnPhonemeEnableChanged(bool enable)
{
    if (enable == mbPhonemeEnable)
        return;
    mbPhonemeEnable = enable;
    for (auto& [name, entry] : mTableEntries)
    {
        if (entry->mpMasterController)
            entry->mpMasterController->SetContribution(enable ? 1.0f : 0.0f);
    }
}

void LipSync::Update()
{
    const float dt = FrameTimer::GetFrameDelta();
    for (auto& [name, entry] : mTableEntries)
        entry->StepKeys(dt);
    int32_t running = 0;
    for (auto it = mTableEntries.begin(); it != mTableEntries.end();)
    {
        const int32_t active = it->second->GetActiveKeyCount();
        running += active;
        if (it->second.get() != mCurrentTable && active == 0)
            it = mTableEntries.erase(it);
        else
            ++it;
    }
    if (running == 0)
        mNextKeyPriority = kFirstKeyPriority;
}

bool RegisterLipSyncModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet defaults;
    defaults.SetKeyValue(kPhonemeKey, PhonemeKey());
    defaults.SetKeyValue(kPhonemeOverrideKey, PhonemeKey());
    defaults.SetKeyValue(kPhonemeTableKey, Handle<PhonemeTable>());
    defaults.SetKeyValue(kPhonemeEnableKey, true);
    defaults.SetKeyValue(Symbol("Mumble Mouth Animation"), AnimOrChore());
    defaults.SetKeyValue(Symbol("Phoneme Base Animation"), AnimOrChore());
    return WritePropertySetToLocation(location, String(kLipSyncModuleFile), defaults);
}
