#include "resources/patchset/ResourcePatchSet.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "streams/DiskCache.h"

#include <map>

namespace
{
LinkedList<ResourcePatchSet, 0> gSets;
LinkedList<ResourcePatchSet, 1> gPending;

bool IsRootLocation(const Ptr<ResourceLogicalLocation>& location)
{
    return location && location == GetRootLocation();
}

int32_t RepairPatchSetRecord(HandleObjectInfo* record, void*)
{
    if ((record->mFlags & HandleObjectInfo::eFlag_LoadFailed) != 0 && record->GetType() != nullptr)
        record->MarkForLoad();
    record->ResolveLocation();
    return HandleObjectInfoTable::eWalk_Continue;
}

void NotifyPatchSetHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}
} // namespace

void PtrModifyRefCount(ResourcePatchSet* set, int delta)
{
    set->ModifyRefCount(delta);
}

ResourcePatchSet::ResourcePatchSet()
{
    gSets.AddTail(this);
}

ResourcePatchSet::~ResourcePatchSet()
{
    SetPending(false);
    gSets.Remove(this);
}

void ResourcePatchSet::Print()
{
    EngineLog(LogLevel::Ordinary, nullptr, "resource set %s\n", mName.AsString());
    for (const SetData& mapping : mSetData)
        EngineLog(LogLevel::Ordinary, nullptr, "  %s <- %s\n", mapping.mDstLocation.AsString(),
                  mapping.mSrcLocation.AsString());
}

void ResourcePatchSet::AddMapping(Symbol source, Symbol destination)
{
    mSetData.push_back({source, destination});
}

void ResourcePatchSet::SetPending(bool pending)
{
    if (pending == mbPending)
        return;
    if (pending)
        gPending.AddTail(this);
    else
        gPending.Remove(this);
    mbPending = pending;
}

void ResourcePatchSet::RepairObjectCache()
{
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&RepairPatchSetRecord, nullptr);
}

bool ResourcePatchSet::Enable(bool checkResources, bool force)
{
    if (IsEnabled())
        return true;

    // Every location must exist before any mapping is applied: a half-mapped set would shadow
    // resources in a way no description asked for.
    std::vector<std::pair<Ptr<ResourceLogicalLocation>, Ptr<ResourceLogicalLocation>>> resolved;
    resolved.reserve(mSetData.size());
    for (const SetData& mapping : mSetData)
    {
        Ptr<ResourceLogicalLocation> source = ResourceLogicalLocation::Find(mapping.mSrcLocation);
        Ptr<ResourceLogicalLocation> destination = ResourceLogicalLocation::Find(mapping.mDstLocation);
        if (!source || !destination)
        {
            SetPending(true);
            return false;
        }
        resolved.emplace_back(source, destination);
    }
    SetPending(false);

    if (checkResources && !ReleaseAffectedResources(nullptr) && !force)
        return false;

    for (auto& [source, destination] : resolved)
    {
        if (IsRootLocation(destination))
            source->Enable();
        destination->AddChild(mName, mPriority, source);
    }
    mFlags |= eFlag_Enabled;

    ResourcePatchSetHooks& hooks = GetResourcePatchSetHooks();
    if (hooks.properties.recordSetEnabled != nullptr)
        hooks.properties.recordSetEnabled(mName, mPriority, (mFlags & eFlag_Sticky) != 0);
    RepairObjectCache();
    NotifyPatchSetHook(hooks.sound.notifyPatchSetChanged);
    if (DiskCache* cache = DiskCache::Get())
        cache->Update();
    return true;
}

bool ResourcePatchSet::Disable(bool force, DCArray<Symbol>* blocking)
{
    if (!ReleaseAffectedResources(blocking) && !force)
        return false;

    // Only the mappings this set made come out, and a location leaves the root's enabled tree only
    // when no other enabled set still maps it there.
    for (const SetData& mapping : mSetData)
    {
        Ptr<ResourceLogicalLocation> source = ResourceLogicalLocation::Find(mapping.mSrcLocation);
        Ptr<ResourceLogicalLocation> destination = ResourceLogicalLocation::Find(mapping.mDstLocation);
        if (!source || !destination)
            continue;
        if (!IsEnabled())
            continue;
        destination->RemoveChild(mName, source);
        if (IsRootLocation(destination) && !IsMappedByAnotherEnabledSet(mapping))
            source->Disable();
    }
    mFlags &= ~static_cast<uint32_t>(eFlag_Enabled);

    ResourcePatchSetHooks& hooks = GetResourcePatchSetHooks();
    if (hooks.properties.recordSetDisabled != nullptr)
        hooks.properties.recordSetDisabled(mName, (mFlags & eFlag_Sticky) != 0);
    RepairObjectCache();
    NotifyPatchSetHook(hooks.sound.notifyPatchSetChanged);
    NotifyPatchSetHook(hooks.sound.notifyPatchSetDisabled);
    return true;
}

bool ResourcePatchSet::IsMappedByAnotherEnabledSet(const SetData& mapping) const
{
    for (ResourcePatchSet* set = gSets.GetHead(); set != nullptr; set = LinkedList<ResourcePatchSet, 0>::Next(set))
    {
        if (set == this || !set->IsEnabled())
            continue;
        for (const SetData& other : set->mSetData)
            if (other.mSrcLocation == mapping.mSrcLocation)
                return true;
    }
    return false;
}

Ptr<ResourceConcreteLocation> ResourcePatchSet::LocateResource(const Symbol& name)
{
    for (const SetData& mapping : mSetData)
    {
        Ptr<ResourceLogicalLocation> source = ResourceLogicalLocation::Find(mapping.mSrcLocation);
        if (!source)
            continue;
        if (Ptr<ResourceConcreteLocation> found = source->LocateResource(name))
            return found;
    }
    return nullptr;
}

ResourceAddress ResourcePatchSet::GetResourceAddress(const Symbol& name)
{
    Ptr<ResourceConcreteLocation> location = LocateResource(name);
    return location ? location->GetAddress().CreateChild(name) : ResourceAddress::sEmpty;
}

bool ResourcePatchSet::GetResourceAddresses(ResourceAddressMap& out, const String* pattern)
{
    bool all = true;
    for (const SetData& mapping : mSetData)
        if (Ptr<ResourceLogicalLocation> source = ResourceLogicalLocation::Find(mapping.mSrcLocation))
            all = source->GetResourceAddresses(out, pattern) && all;
    return all;
}

bool ResourcePatchSet::ReleaseAffectedResources(DCArray<Symbol>* blocking)
{
    ResourceAddressMap pending;
    for (const SetData& mapping : mSetData)
    {
        Ptr<ResourceLogicalLocation> source = ResourceLogicalLocation::Find(mapping.mSrcLocation);
        Ptr<ResourceLogicalLocation> destination = ResourceLogicalLocation::Find(mapping.mDstLocation);
        if (source && destination && destination->IsEnabled())
            source->GetResourceAddresses(pending, nullptr);
    }

    ObjCacheMgr* cache = ObjCacheMgr::Get();
    bool progress = true;
    while (progress && !pending.empty())
    {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();)
        {
            HandleBase handle = cache != nullptr ? cache->Find(ResourceAddress(it->first)) : HandleBase();
            HandleObjectInfo* record = handle.GetHandleObjectInfo();
            const bool byName = record != nullptr && (record->mFlags & HandleObjectInfo::eFlag_LocatedByName) != 0;
            if (record == nullptr || record->GetObject() == nullptr || !byName)
            {
                if (byName)
                    record->ReleaseLocatorLocation();
                it = pending.erase(it);
                continue;
            }
            if (record->IsEvictable())
            {
                record->Unload();
                record->ReleaseLocatorLocation();
                it = pending.erase(it);
                progress = true;
                continue;
            }
            if (int32_t(*collect)(HandleObjectInfo*, ResourceAddressMap&) =
                    GetResourcePatchSetHooks().properties.collectLoadedParents)
            {
                record->TouchFrame();
                record->EnsureLoaded();
                progress = collect(record, pending) > 0 || progress;
            }
            ++it;
        }
    }
    if (pending.empty())
        return true;
    for (const auto& entry : pending)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "resource set %s: %s is in use\n", mName.AsString(),
                  entry.first.AsString());
        if (blocking != nullptr)
            blocking->Push(entry.first);
    }
    EngineLog(LogLevel::Ordinary, nullptr, "resource set %s cannot change while its resources are in use\n",
              mName.AsString());
    return false;
}

Ptr<ResourcePatchSet> ResourcePatchSet::Find(Symbol name)
{
    for (ResourcePatchSet* set = gSets.GetHead(); set != nullptr; set = LinkedList<ResourcePatchSet, 0>::Next(set))
        if (set->mName == name)
            return set;
    return nullptr;
}

void ResourcePatchSet::GetAll(std::vector<Ptr<ResourcePatchSet>>& out)
{
    // By name, a later set replacing an earlier one of the same name; ordered by the name's hash.
    std::map<uint64_t, ResourcePatchSet*> byName;
    for (ResourcePatchSet* set = gSets.GetHead(); set != nullptr; set = LinkedList<ResourcePatchSet, 0>::Next(set))
        byName[set->mName.GetCRC()] = set;
    for (const auto& entry : byName)
        out.push_back(entry.second);
}

void ResourcePatchSet::GetAllNames(ResourceNameSet& out)
{
    for (ResourcePatchSet* set = gSets.GetHead(); set != nullptr; set = LinkedList<ResourcePatchSet, 0>::Next(set))
        out.insert(set->mName);
}

std::vector<Ptr<ResourcePatchSet>> ResourcePatchSet::GetPending()
{
    std::vector<Ptr<ResourcePatchSet>> out;
    for (ResourcePatchSet* set = gPending.GetHead(); set != nullptr; set = LinkedList<ResourcePatchSet, 1>::Next(set))
        out.push_back(set);
    return out;
}

void ResourcePatchSet::ShutdownAll()
{
    while (ResourcePatchSet* set = gPending.GetHead())
        set->SetPending(false);
    while (ResourcePatchSet* set = gSets.GetHead())
        delete set;
}
