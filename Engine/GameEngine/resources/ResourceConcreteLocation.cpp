#include "resources/ResourceConcreteLocation.h"

#include "core/String.h"
#include "os/CriticalSection.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "streams/DataStream.h"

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
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table != nullptr)
    {
        const ResourceAddress child = GetAddress().CreateChild(Symbol(fileName));
        HandleBase record = table->Find(child);
        if (!record.IsEmpty())
            record.GetHandleObjectInfo()->ResolveLocation();
    }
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
