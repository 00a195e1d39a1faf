#include "address/ResourceConcreteLocation.h"

#include "core/text/String.h"
#include "os/CriticalSection.h"
#include "core/object/Ptr.h"

#include <atomic>

// Streams are named here only by declaration; they are defined above, in the stream folder.
class DataStream;
void PtrModifyRefCount(DataStream* stream, int delta);

namespace {
std::atomic<ResourceCreatedHook> gResourceCreatedHook{nullptr};
}

void SetResourceCreatedHook(ResourceCreatedHook hook)
{
    gResourceCreatedHook.store(hook, std::memory_order_release);
}

struct ResourceConcreteLocationList
{
    CriticalSection mLock;
    ResourceConcreteLocation* mpHead = nullptr;

    static ResourceConcreteLocationList& Get()
    {
        static ResourceConcreteLocationList* sList = new ResourceConcreteLocationList();
        return *sList;
    }

    template <class Predicate>
    Ptr<ResourceConcreteLocation> FindFirst(Predicate predicate)
    {
        Ptr<ResourceConcreteLocation> result;
        mLock.Enter();
        for (ResourceConcreteLocation* location = mpHead; location != nullptr; location = location->mpNextLocation)
            if (predicate(location))
            {
                result = location;
                break;
            }
        mLock.Leave();
        return result;
    }
};

ResourceConcreteLocation::ResourceConcreteLocation(Symbol name) : mName(name)
{
    ResourceConcreteLocationList& list = ResourceConcreteLocationList::Get();
    list.mLock.Enter();
    mpNextLocation = list.mpHead;
    list.mpHead = this;
    list.mLock.Leave();
}

ResourceConcreteLocation::~ResourceConcreteLocation()
{
    ResourceConcreteLocationList& list = ResourceConcreteLocationList::Get();
    list.mLock.Enter();
    for (ResourceConcreteLocation** link = &list.mpHead; *link != nullptr; link = &(*link)->mpNextLocation)
        if (*link == this)
        {
            *link = mpNextLocation;
            break;
        }
    list.mLock.Leave();
}

Ptr<DataStream> ResourceConcreteLocation::Open(const Symbol&, int, int)
{
    return Ptr<DataStream>();
}

Ptr<DataStream> ResourceConcreteLocation::Create(const String&, int)
{
    return Ptr<DataStream>();
}

Ptr<DataStream> ResourceConcreteLocation::CreateResource(const String& fileName, int mode)
{
    Ptr<DataStream> stream = Create(fileName, mode);
    if (!stream)
        return stream;
    if (ResourceCreatedHook hook = gResourceCreatedHook.load(std::memory_order_acquire))
        hook(GetAddress().CreateChild(Symbol(fileName)));
    return stream;
}

void PtrModifyRefCount(ResourceConcreteLocation* location, int delta)
{
    location->ModifyRefCount(delta);
}

Ptr<ResourceConcreteLocation> ResourceFindLocation(const Symbol& name)
{
    return ResourceConcreteLocationList::Get().FindFirst(
        [&](ResourceConcreteLocation* location) { return location->IsEnabled() && location->HasResource(name); });
}

Ptr<ResourceConcreteLocation> ResourceLocationFind(const Symbol& name)
{
    return ResourceConcreteLocationList::Get().FindFirst(
        [&](ResourceConcreteLocation* location) { return location->mName == name; });
}

Ptr<ResourceConcreteLocation> ResourceConcreteLocationFindByAddress(const ResourceAddress& address)
{
    return ResourceConcreteLocationList::Get().FindFirst(
        [&](ResourceConcreteLocation* location) { return location->GetAddress() == address; });
}
