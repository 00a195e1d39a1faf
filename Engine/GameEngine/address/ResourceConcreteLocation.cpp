#include "address/ResourceConcreteLocation.h"
#include "address/ConcreteLocationsListed.h"
#include "address/RootNameCache.h"

#include "address/ResourceLocationInfo.h"
#include "address/ResourceRootLocation.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"
#include "streams/DataStream.h"

#include <atomic>

// Streams are named here only by declaration; they are defined above, in the stream folder.
class DataStream;
void PtrModifyRefCount(DataStream* stream, int delta);
// Copies the whole source stream into dest from offset 0; true when every byte arrived.
bool CopyWholeStream(DataStream* source, const Ptr<DataStream>& dest);

namespace
{
std::atomic<ResourceCreatedHook> gResourceCreatedHook{nullptr};
// Counted after a location is in its list, so that a reader who saw the old count and missed the
// location looks again.
std::atomic<uint64_t> gConcreteLocationsListed{0};
} // namespace

void SetResourceCreatedHook(ResourceCreatedHook hook)
{
    gResourceCreatedHook.store(hook, std::memory_order_release);
}

// The two concrete-location lists and their lock, made on first use and never destroyed.
struct ResourceConcreteLocationList
{
    CriticalSection mLock;
    LinkedList<ResourceConcreteLocation> mLists[2];

    static ResourceConcreteLocationList& Get()
    {
        static ResourceConcreteLocationList* sList = new ResourceConcreteLocationList();
        return *sList;
    }

    // The first location of the given lists (newest first) that the predicate accepts, with a
    // reference taken under the lock.
    template <class Predicate>
    Ptr<ResourceConcreteLocation> FindFirst(int firstList, Predicate predicate)
    {
        Ptr<ResourceConcreteLocation> result;
        mLock.Enter();
        for (int index = firstList; index < 2 && !result; ++index)
            for (ResourceConcreteLocation* location = mLists[index].GetHead(); location != nullptr;
                 location = mLists[index].Next(location))
                if (predicate(location))
                {
                    result = location;
                    break;
                }
        mLock.Leave();
        return result;
    }
};

namespace
{
struct ConcreteLock
{
    ConcreteLock() { ResourceConcreteLocationList::Get().mLock.Enter(); }
    ~ConcreteLock() { ResourceConcreteLocationList::Get().mLock.Leave(); }
    ConcreteLock(const ConcreteLock&) = delete;
    ConcreteLock& operator=(const ConcreteLock&) = delete;
};
} // namespace

ResourceConcreteLocation::ResourceConcreteLocation(Symbol name, int32_t listIndex)
    : ResourceLogicalLocation(name), mListIndex(listIndex == 0 ? 0 : 1)
{
    ResourceConcreteLocationList& list = ResourceConcreteLocationList::Get();
    ConcreteLock lock;
    list.mLists[mListIndex].InsertBefore(this, list.mLists[mListIndex].GetHead());
    gConcreteLocationsListed.fetch_add(1, std::memory_order_acq_rel);
}

ResourceConcreteLocation::~ResourceConcreteLocation()
{
    // Answers naming this location are dropped before it starts to go.
    NoteResourceNamesChanged();
    ForgetDefaultLocation(this);
    ConcreteLock lock;
    ResourceConcreteLocationList::Get().mLists[mListIndex].Remove(this);
}

bool ResourceConcreteLocation::GetResourceLocations(ResourceLocationMap& out, const String* pattern)
{
    ResourceLogicalLocation::GetResourceLocations(out, pattern);
    ConcreteLock lock;
    ResourceNameSet own;
    GetResourceNames(own, pattern);
    for (const Symbol& name : own)
        out.emplace(name, this); // an existing entry (a child's) is never replaced
    return true;
}

bool ResourceConcreteLocation::GetResourceAddresses(ResourceAddressMap& out, const String* pattern)
{
    ResourceLogicalLocation::GetResourceAddresses(out, pattern);
    ConcreteLock lock;
    ResourceNameSet own;
    GetResourceNames(own, pattern);
    if (own.empty())
        return true;
    const ResourceAddress address = GetAddress();
    for (const Symbol& name : own)
        if (out.find(name) == out.end())
            out.emplace(name, address.CreateChild(name));
    return true;
}

bool ResourceConcreteLocation::GetResourceNames(ResourceNameSet&, const String*)
{
    return true;
}

bool ResourceConcreteLocation::GetResourceFileNames(ResourceFileNameSet& out, const String* pattern)
{
    ConcreteLock lock;
    ResourceNameSet own;
    GetResourceNames(own, pattern);
    for (const Symbol& name : own)
        out.insert(GetFileName(name));
    return true;
}

Ptr<ResourceConcreteLocation> ResourceConcreteLocation::LocateResource(const Symbol& name)
{
    Ptr<ResourceConcreteLocation> child = ResourceLogicalLocation::LocateResource(name);
    ConcreteLock lock;
    if (child)
        return child;
    return HasResource(name) ? Ptr<ResourceConcreteLocation>(this) : nullptr;
}

int ResourceConcreteLocation::GetAccess(const Symbol&)
{
    return kAccessNone;
}

bool ResourceConcreteLocation::SetAccess(const Symbol&, int)
{
    return false;
}

bool ResourceConcreteLocation::PrepareWrite(const Symbol&)
{
    return false;
}

bool ResourceConcreteLocation::GetInfo(const Symbol&, ResourceLocationInfo&)
{
    return false;
}

void ResourceConcreteLocation::GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes)
{
    for (const String& name : names)
    {
        ResourceLocationInfo info;
        *sizes++ = GetInfo(Symbol(name), info) ? info.mSize : 0;
    }
}

bool ResourceConcreteLocation::GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes)
{
    for (const Symbol& name : names)
    {
        Ptr<DataStream> stream = Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!stream)
            return false;
        *sizes++ = stream->GetSize();
    }
    return true;
}

String ResourceConcreteLocation::GetFileName(const Symbol&)
{
    return String();
}

Ptr<DataStream> ResourceConcreteLocation::Open(const Symbol&, ResourceOpenMode, ResourceDisposition)
{
    return Ptr<DataStream>();
}

bool ResourceConcreteLocation::Delete(const Symbol&)
{
    return false;
}

bool ResourceConcreteLocation::Rename(const Symbol&, const String&)
{
    return false;
}

Ptr<DataStream> ResourceConcreteLocation::Create(const String&, ResourceOpenMode)
{
    return Ptr<DataStream>();
}

Ptr<DataStream> ResourceConcreteLocation::CreateResource(const String& fileName, ResourceOpenMode mode)
{
    Ptr<DataStream> stream = Create(fileName, mode);
    if (!stream)
        return stream;
    if (ResourceCreatedHook hook = gResourceCreatedHook.load(std::memory_order_acquire))
        hook(GetAddress().CreateChild(Symbol(fileName)));
    return stream;
}

uint32_t ResourceConcreteLocation::CopyResourcesFrom(const Ptr<ResourceConcreteLocation>& source, bool deleteOthers)
{
    if (!source)
        return 0;
    ResourceFileNameSet sourceNames;
    ResourceNameSet leftOver;
    bool complete = source->GetResourceFileNames(sourceNames, nullptr);
    complete &= GetResourceNames(leftOver, nullptr);

    uint32_t copied = 0;
    for (const String& fileName : sourceNames)
    {
        Ptr<DataStream> from =
            source->Open(Symbol(fileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        Ptr<DataStream> to = from ? CreateResource(fileName, ResourceOpenMode::Write) : nullptr;
        if (!to || !CopyWholeStream(from, to))
        {
            complete = false;
            continue;
        }
        ++copied;
        leftOver.erase(Symbol(fileName));
    }
    if (deleteOthers && complete)
        for (const Symbol& name : leftOver)
            Delete(name);
    return copied;
}

void ResourceConcreteLocation::GetAllNames(ResourceNameSet& out)
{
    ResourceConcreteLocationList& list = ResourceConcreteLocationList::Get();
    ConcreteLock lock;
    for (LinkedList<ResourceConcreteLocation>& each : list.mLists)
        for (ResourceConcreteLocation* location = each.GetHead(); location != nullptr; location = each.Next(location))
            out.insert(location->mName);
}

void PtrModifyRefCount(ResourceConcreteLocation* location, int delta)
{
    location->ModifyRefCount(delta);
}

Ptr<ResourceConcreteLocation> ResourceLocationFind(const Symbol& name)
{
    return ResourceConcreteLocationList::Get().FindFirst(
        0, [&](ResourceConcreteLocation* location) { return location->mName == name; });
}

uint64_t GetConcreteLocationsListed()
{
    return gConcreteLocationsListed.load(std::memory_order_acquire);
}

Ptr<ResourceConcreteLocation> ResourceConcreteLocationFindByAddress(const ResourceAddress& address)
{
    return ResourceConcreteLocationList::Get().FindFirst(
        1, [&](ResourceConcreteLocation* location) { return location->GetAddress() == address; });
}
