#pragma once

// A place that really holds resource data (folder, archive, bundle). Only what addresses, records
// and handles need is here: the location's own address, whether it holds a name, whether it is
// enabled, its reference count and the process-wide finders. The full location interface (opening,
// creating, deleting, renaming, information) and the logical locations and root come with the
// location code, which extends this class without changing these names.

#include "core/Ptr.h"
#include "core/Symbol.h"
#include "resources/ResourceAddress.h"

#include <atomic>
#include <cstdint>

class ResourceConcreteLocation
{
public:
    // Joins the list of concrete locations (newest first).
    explicit ResourceConcreteLocation(Symbol name);
    // Leaves the list.
    virtual ~ResourceConcreteLocation();

    ResourceConcreteLocation(const ResourceConcreteLocation&) = delete;
    ResourceConcreteLocation& operator=(const ResourceConcreteLocation&) = delete;

    // The address of the location itself.
    virtual ResourceAddress GetAddress() = 0;
    virtual bool HasResource(const Symbol& name) = 0;
    virtual bool IsEnabled() { return true; }

    // Interlocked; reaching 0 deletes nothing (locations live until they are deleted explicitly).
    int32_t ModifyRefCount(int32_t delta) { return mConcreteRefCount.fetch_add(delta) + delta; }
    int32_t GetRefCount() const { return mConcreteRefCount.load(); }

    Symbol mName;

private:
    friend struct ResourceConcreteLocationList;
    std::atomic<int32_t> mConcreteRefCount{0};
    ResourceConcreteLocation* mpNextLocation = nullptr;
};

void PtrModifyRefCount(ResourceConcreteLocation* location, int delta);

// The concrete location that holds a name, asked in list order (newest first) among the enabled
// locations; null when none. Stands where the root logical location answers once it exists.
Ptr<ResourceConcreteLocation> ResourceFindLocation(const Symbol& name);
// The location whose name is the given name, or null.
Ptr<ResourceConcreteLocation> ResourceLocationFind(const Symbol& name);
// The first location whose own address equals the address, or null.
Ptr<ResourceConcreteLocation> ResourceConcreteLocationFindByAddress(const ResourceAddress& address);
