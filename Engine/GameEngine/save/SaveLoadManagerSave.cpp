// Saving: the whole save into a bundle file, and filling a bundle with the running game's record
// and runtime property sets.

#include "save/SaveLoadManager.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "save/SaveGamePlacements.h"
#include "save/SaveLoadManagerState.h"
#include "scene/RuntimePropertySets.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManagerState.h"
#include "streams/DataStream.h"

#include <vector>

namespace
{
bool (*gSavePrefsWriter)() = nullptr;

const Symbol kWritebackCacheSet("Writeback Cache");
const Symbol kSceneStartVisibility("Scene: Start Visibility");

int32_t CollectRuntimeSetRecords(HandleObjectInfo* pRecord, void* pUserData)
{
    if (IsRuntimePropertySetRecord(pRecord))
        static_cast<std::vector<HandleBase>*>(pUserData)->emplace_back(pRecord);
    return HandleObjectInfoTable::eWalk_Continue;
}

// A set whose one key of its own only repeats its inherited start visibility holds nothing to keep.
bool OnlyRepeatsStartVisibility(PropertySet& set)
{
    if (set.GetNumKeys(false) != 1)
        return false;
    const bool* visible = set.GetKeyValue<bool>(Symbol(PropertyKeys::RuntimeVisible));
    const bool* startVisible = set.GetKeyValue<bool>(kSceneStartVisibility);
    return visible != nullptr && startVisible != nullptr && *visible == *startVisible;
}

// Lists the runtime set in the record and decides its entry in the target bundle: written from
// memory when it is new there or changed; otherwise the entry already written stays, or the current
// save bundle's entry is copied byte for byte.
void CollectRuntimeSet(const HandleBase& handle, SaveGame& record, ResourceBundle& target)
{
    auto* set = static_cast<PropertySet*>(handle.GetObject());
    if (set == nullptr || set->mPropertyFlags.Test(PropertySet::ePropFlag_DontSaveInSaveGames) ||
        set->GetNumKeys(false) == 0 || OnlyRepeatsStartVisibility(*set))
        return;
    const Symbol name = handle.GetObjectName();
    record.mRuntimePropNames.insert(name);

    const bool bModified = (set->mModifiedFlags & PropertySet::eMod_Dirty) != 0;
    ResourceBundle* current = SaveBundleState::Get().GetCurrentBundle();
    if (current == nullptr)
        target.AddResource(handle);
    else if (current == &target)
    {
        if (target.FindEntry(name) == nullptr || bModified)
            target.AddResource(handle);
    }
    else if (current->FindEntry(name) == nullptr || bModified)
        target.AddResource(handle);
    else
        target.MarkResourceCarriedOver(handle);
    set->mModifiedFlags &= ~static_cast<uint32_t>(PropertySet::eMod_Dirty);
}

void CollectEnabledDynamicSets(Set<Symbol>& out)
{
    std::vector<Ptr<ResourcePatchSet>> sets;
    ResourcePatchSet::GetAll(sets);
    for (const Ptr<ResourcePatchSet>& set : sets)
    {
        if (IsEnabledDynamicPatchSet(*set) && set->GetName() != kWritebackCacheSet)
            out.insert(set->GetName());
    }
}

// The bundle the address names: the cached one, or a new one made at the address (its file created
// in its folder when missing). Null when neither can be had.
HandleBase FindOrMakeBundle(const ResourceAddressString& address)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return HandleBase();
    const ResourceAddress resource(address);
    HandleBase found = cache->Find(resource);
    if (!found.IsEmpty())
        return found;
    if (const ResourceAddress* folder = address.GetConcreteLocation())
    {
        Ptr<ResourceConcreteLocation> location = ResourceConcreteLocationFindByAddress(*folder);
        if (location && !location->HasResource(resource.GetResourceName()))
            location->CreateResource(address.GetResourceName(), ResourceOpenMode::Write);
    }
    auto* bundle = new (std::nothrow) ResourceBundle();
    if (bundle == nullptr)
        return HandleBase();
    // A bundle's name operation keeps nothing: it is named by its file name.
    bundle->mName = address.GetResourceName();
    HandleBase made = cache->AddObject(resource, bundle, GetMetaClassDescription<ResourceBundle>());
    if (made.IsEmpty())
        GetMetaClassDescription<ResourceBundle>()->Delete(bundle);
    return made;
}
} // namespace

void SaveLoadManager::SetPrefsWriter(bool (*writer)())
{
    gSavePrefsWriter = writer;
}

bool SaveLoadManager::Save(const HandleBase& bundle)
{
    BeginSave();
    // Typed handles: a handle from a script can hold a resource of another type, and an entry of
    // the bundle under the save's name another record.
    ResourceBundle* target = Handle<ResourceBundle>(bundle.GetHandleObjectInfo()).GetObject();
    Handle<SaveGame> hRecord;
    if (target != nullptr)
        hRecord =
            Handle<SaveGame>(target->GetOrAddResource(String(kDefaultSaveName), GetMetaClassDescription<SaveGame>())
                                 .GetHandleObjectInfo());
    SaveGame* record = hRecord.GetObject();
    if (record == nullptr)
    {
        EndSave();
        return false;
    }
    SendSaveLoadRequestEvent("Saving", Symbol(target->mName));

    record->mAgentInfo.Truncate(0);
    record->mRuntimePropNames.clear();
    record->mEnabledDynamicSets.clear();
    CollectEnabledDynamicSets(record->mEnabledDynamicSets);
    record->mLuaDoFile = GetScriptManagerState().currentScriptName;

    // Room for every agent first, so that the capture allocates at most once.
    const int32_t agents = Agent::AllAgents().GetCount();
    if (record->mAgentInfo.mCapacity < agents)
        record->mAgentInfo.AddCapacity(agents - record->mAgentInfo.mCapacity);
    CaptureAgentPlacements(*record);

    std::vector<HandleBase> runtimeSets;
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&CollectRuntimeSetRecords, &runtimeSets);
    for (const HandleBase& handle : runtimeSets)
        CollectRuntimeSet(handle, *record, *target);

    SaveBundleState::Get().SetPendingBundle(bundle);
    EndSave();
    return true;
}

bool SaveLoadManager::SaveToAddress(const ResourceAddressString& address)
{
    BeginSave();
    const uint64_t start = GetPerformanceCounter();
    HandleBase bundle = FindOrMakeBundle(address);
    HandleObjectInfo* record = bundle.GetHandleObjectInfo();
    if (record != nullptr)
        record->ModifyLockCount(1);

    bool bSaved = false;
    Ptr<ResourceConcreteLocation> location = bundle.GetLocation();
    if (bundle.GetObject() != nullptr && location)
    {
        const Symbol name = bundle.GetObjectName();
        if (!location->HasResource(name))
            location->CreateResource(address.GetResourceName(), ResourceOpenMode::Write);
        Save(bundle);
        bSaved = record->Save();
        if (bSaved && gSavePrefsWriter != nullptr)
            gSavePrefsWriter();
    }

    EventLogger::BeginEvent(kSaveLoadTelemetryFile, 0);
    EventLogger::AddValue(Symbol("Save Duration"), ElapsedSecondsSince(start), kSaveLoadValueLevel, kTelemetryReplace);
    EventLogger::EndEvent();
    EndSave();
    if (record != nullptr)
        record->ModifyLockCount(-1);
    return bSaved;
}

bool SaveLoadManager::FinishSave(const ResourceAddressString& address)
{
    if (!SaveToAddress(address))
        return false;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    HandleBase bundle = cache != nullptr ? cache->Find(ResourceAddress(address)) : HandleBase();
    auto* written = static_cast<ResourceBundle*>(bundle.GetObject());
    if (written == nullptr)
        return false;
    written->CompletePendingTransfer();
    return SaveBundleState::Get().GetCurrentBundle() == written;
}
