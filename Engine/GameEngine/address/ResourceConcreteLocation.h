#pragma once

// A place that really holds resource data (folder, archive, bundle). Only what addresses, records,
// handles and meta streams need is here: the location's own address, whether it holds a name,
// whether it is enabled, its reference count, opening and creating resources, and the
// process-wide finders. The rest of the location interface (deleting, renaming, information) and
// the logical locations and root come with the location code, which extends this class without
// changing these names.
//
// Resources are named by the Symbol of their file name, except when created: creating takes the
// file name as text so that the stored name keeps its case. Open modes: 1 read, 2 write, 3 both.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "address/ResourceAddress.h"

#include <atomic>
#include <cstdint>

class DataStream;
class String;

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
    // The resource as a stream in the given mode, null on failure. Disposition 1 creates the
    // resource anew (an existing one is truncated); any other value requires it to exist. Every
    // location kind overrides this; the base holds nothing and answers null.
    virtual Ptr<DataStream> Open(const Symbol& name, int mode, int disposition);
    // A new resource of that file name, as a stream for writing; null when the kind cannot create.
    // Location kinds that can create override this; the base answers null.
    virtual Ptr<DataStream> Create(const String& fileName, int mode);

    // Create, then report the new resource's address to the resource layer's hook, which lets a
    // handle record that already names it (looked up without creating one) resolve its location,
    // so that it sees the resource. The stream, or null.
    Ptr<DataStream> CreateResource(const String& fileName, int mode);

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

// Called by CreateResource with the address of each resource a location created. The resource
// layer installs it when it starts (handle records live there); unset, creating tells nobody.
using ResourceCreatedHook = void (*)(const ResourceAddress& address);
void SetResourceCreatedHook(ResourceCreatedHook hook);

// The concrete location that holds a name, asked in list order (newest first) among the enabled
// locations; null when none. Stands where the root logical location answers once it exists.
Ptr<ResourceConcreteLocation> ResourceFindLocation(const Symbol& name);
// The location whose name is the given name, or null.
Ptr<ResourceConcreteLocation> ResourceLocationFind(const Symbol& name);
// The first location whose own address equals the address, or null.
Ptr<ResourceConcreteLocation> ResourceConcreteLocationFindByAddress(const ResourceAddress& address);
