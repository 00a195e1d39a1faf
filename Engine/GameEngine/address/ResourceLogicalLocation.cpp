#include "address/ResourceLogicalLocation.h"

#include "address/ResourceConcreteLocation.h"
#include "address/RootNameCache.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/diag/ConsoleBase.h"
#include "core/object/HookSlot.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"

#include <algorithm>

// The logical-location list and the one lock of every location's children. Made on first use and
// never destroyed, so that locations living until process exit can still leave it.
struct ResourceLogicalLocationList
{
    CriticalSection mLock;
    LinkedList<ResourceLogicalLocation> mList;

    static ResourceLogicalLocationList& Get()
    {
        static ResourceLogicalLocationList* sList = new ResourceLogicalLocationList();
        return *sList;
    }

    void Unlink(ResourceLogicalLocation* location)
    {
        if (!location->mbListed)
            return;
        mList.Remove(location);
        location->mbListed = false;
    }
};

namespace
{
// Holds the logical lock for a scope.
struct LogicalLock
{
    LogicalLock() { ResourceLogicalLocationList::Get().mLock.Enter(); }
    ~LogicalLock() { ResourceLogicalLocationList::Get().mLock.Leave(); }
    LogicalLock(const LogicalLock&) = delete;
    LogicalLock& operator=(const LogicalLock&) = delete;
};

HookSlot<ResourceMappingChangedHook> gMappingChangedHook;

void ReportMappingChanged()
{
    if (ResourceMappingChangedHook hook = gMappingChangedHook.Get())
        hook();
}
} // namespace

void SetResourceMappingChangedHook(ResourceMappingChangedHook hook)
{
    gMappingChangedHook.Set(hook);
}

void PtrModifyRefCount(ResourceLogicalLocation* location, int delta)
{
    location->ModifyRefCount(delta);
}

void PtrModifyRefCount(ResourceLogicalLocation::ChildEntry* entry, int delta)
{
    if (entry->mRefCount.fetch_add(delta) + delta == 0)
        delete entry;
}

ResourceLogicalLocation::ResourceLogicalLocation(Symbol name) : mName(name)
{
    ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
    LogicalLock lock;
    list.mList.InsertBefore(this, list.mList.GetHead());
    mbListed = true;
}

ResourceLogicalLocation::~ResourceLogicalLocation()
{
    {
        Children released;
        LogicalLock lock;
        ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
        list.Unlink(this);
        released.swap(mChildren);
        // Parents that still map this location forget it, so that no lookup reaches a dead child.
        for (ResourceLogicalLocation* parent = list.mList.GetHead(); parent != nullptr;
             parent = list.mList.Next(parent))
            std::erase_if(parent->mChildren,
                          [this](const Ptr<ChildEntry>& entry) { return entry->mpLocation.Get() == this; });
    }
    NoteResourceNamesChanged();
}

void ResourceLogicalLocation::Enable()
{
    LogicalLock lock;
    for (const Ptr<ChildEntry>& entry : mChildren)
        entry->mpLocation->Enable();
    mbEnabled = true;
    NoteResourceNamesChanged();
}

void ResourceLogicalLocation::Disable()
{
    LogicalLock lock;
    for (const Ptr<ChildEntry>& entry : mChildren)
        entry->mpLocation->Disable();
    mbEnabled = false;
    NoteResourceNamesChanged();
}

ResourceLogicalLocation::Children ResourceLogicalLocation::SnapshotChildren()
{
    LogicalLock lock;
    return mChildren;
}

bool ResourceLogicalLocation::AllReportNameChanges()
{
    if (!ReportsNameChanges())
        return false;
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        if (!entry->mpLocation->AllReportNameChanges())
            return false;
    return true;
}

bool ResourceLogicalLocation::Reaches(const ResourceLogicalLocation* target)
{
    if (this == target)
        return true;
    LogicalLock lock;
    for (const Ptr<ChildEntry>& entry : mChildren)
        if (entry->mpLocation->Reaches(target))
            return true;
    return false;
}

bool ResourceLogicalLocation::GetResourceAddresses(ResourceAddressMap& out, const String* pattern)
{
    bool all = true;
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        all &= entry->mpLocation->GetResourceAddresses(out, pattern);
    return all;
}

bool ResourceLogicalLocation::GetResourceLocations(ResourceLocationMap& out, const String* pattern)
{
    bool all = true;
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        all &= entry->mpLocation->GetResourceLocations(out, pattern);
    return all;
}

bool ResourceLogicalLocation::GetResourceNames(ResourceNameSet& out, const String* pattern)
{
    bool all = true;
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        all &= entry->mpLocation->GetResourceNames(out, pattern);
    return all;
}

bool ResourceLogicalLocation::GetResourceFileNames(ResourceFileNameSet& out, const String* pattern)
{
    bool all = true;
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        all &= entry->mpLocation->GetResourceFileNames(out, pattern);
    return all;
}

ResourceAddress ResourceLogicalLocation::GetResourceAddress(const Symbol& name)
{
    Ptr<ResourceConcreteLocation> location = LocateResource(name);
    return location ? location->GetAddress().CreateChild(name) : ResourceAddress::sEmpty;
}

Ptr<ResourceConcreteLocation> ResourceLogicalLocation::LocateResource(const Symbol& name)
{
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
        if (Ptr<ResourceConcreteLocation> found = entry->mpLocation->LocateResource(name))
            return found;
    return nullptr;
}

bool ResourceLogicalLocation::AddChild(Symbol setName, int32_t priority, const Ptr<ResourceLogicalLocation>& child)
{
    if (!child)
        return false;
    Ptr<ChildEntry> entry = new ChildEntry();
    entry->mSetName = setName;
    entry->mPriority = priority;
    entry->mpLocation = child;

    {
        LogicalLock lock;
        if (child->Reaches(this))
            return false;
        if (IsEnabled())
            child->Enable();
        // After every entry of greater or equal priority: equal priorities keep their mapping order.
        auto before = std::find_if(mChildren.begin(), mChildren.end(),
                                   [&](const Ptr<ChildEntry>& other) { return other->mPriority < priority; });
        mChildren.insert(before, entry);
        NoteResourceNamesChanged();
    }
    ReportMappingChanged();
    return true;
}

void ResourceLogicalLocation::RemoveChild(Symbol setName, const Ptr<ResourceLogicalLocation>& child)
{
    {
        LogicalLock lock;
        auto match = std::find_if(mChildren.begin(), mChildren.end(), [&](const Ptr<ChildEntry>& entry) {
            return entry->mSetName == setName && entry->mpLocation.Get() == child.Get();
        });
        if (match == mChildren.end())
            return;
        Ptr<ChildEntry> removed = *match;
        mChildren.erase(match);
        NoteResourceNamesChanged();

        // A child that another mapping still holds stays as it is: that parent still sees it.
        bool stillMapped = false;
        ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
        for (ResourceLogicalLocation* parent = list.mList.GetHead(); parent != nullptr && !stillMapped;
             parent = list.mList.Next(parent))
            for (const Ptr<ChildEntry>& entry : parent->mChildren)
                stillMapped = stillMapped || entry->mpLocation.Get() == child.Get();
        if (!stillMapped)
            removed->mpLocation->Disable();
    }
    ReportMappingChanged();
}

void ResourceLogicalLocation::RemoveAllChildren()
{
    {
        Children released;
        LogicalLock lock;
        released.swap(mChildren);
    }
    NoteResourceNamesChanged();
}

void ResourceLogicalLocation::GetChildren(DCArray<Symbol>& childNames, DCArray<Symbol>& setNames,
                                          DCArray<int>& priorities)
{
    for (const Ptr<ChildEntry>& entry : SnapshotChildren())
    {
        childNames.Push(entry->mpLocation->mName);
        setNames.Push(entry->mSetName);
        priorities.Push(entry->mPriority);
    }
}

void ResourceLogicalLocation::PrintTree()
{
    LogicalLock lock;
    if (mChildren.empty())
        return;
    ConsoleBase* console = GetEngineConsole();
    if (console != nullptr)
        *console << mName << "\n";
    for (const Ptr<ChildEntry>& entry : mChildren)
    {
        if (console != nullptr)
            *console << "  " << entry->mSetName << " " << entry->mpLocation->mName << "\n";
        entry->mpLocation->PrintTree();
    }
}

Ptr<ResourceLogicalLocation> ResourceLogicalLocation::Find(Symbol name)
{
    ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
    for (ResourceLogicalLocation* location = list.mList.GetHead(); location != nullptr;
         location = list.mList.Next(location))
        if (location->mName == name)
            return location;
    return nullptr;
}

void ResourceLogicalLocation::GetAllNames(ResourceNameSet& out)
{
    ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
    for (ResourceLogicalLocation* location = list.mList.GetHead(); location != nullptr;
         location = list.mList.Next(location))
        out.insert(location->mName);
}

void ResourceLogicalLocation::ShutdownAll()
{
    ResourceLogicalLocationList& list = ResourceLogicalLocationList::Get();
    for (ResourceLogicalLocation* location = list.mList.GetHead(); location != nullptr;
         location = list.mList.Next(location))
        location->RemoveAllChildren();
    while (ResourceLogicalLocation* head = list.mList.GetHead())
    {
        list.Unlink(head);
        delete head;
    }
}
