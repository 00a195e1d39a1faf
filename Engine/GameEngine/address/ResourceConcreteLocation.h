#pragma once

// A place that really holds resource data (folder, archive, bundle). It is also a logical location,
// so it can be mapped into logical locations and hold children of its own; it adds the operations
// that touch real data (existence, access rights, information, opening, creating, deleting and
// renaming) and answers the logical queries with its children first, then its own contents.
//
// Resources are named by the Symbol of their file name, except when created or renamed: those take
// the file name as text so that the stored name keeps its case. Access answers and open modes
// (address/ResourceOpenMode.h) are bits: 1 read, 2 write. Location kinds override what they
// support; the base answers "absent" (false, 0, an empty name, a null stream) to every per-name
// operation it cannot do.
//
// Every concrete location sits in one of two lists (newest first), selected at construction;
// every kind uses list 1, and the name search walks list 0 first. One recursive lock guards both
// lists and serialises the default queries of every concrete location; a kind's own lock (a
// folder's) is only ever taken inside it.

#include "address/ResourceAddress.h"
#include "address/ResourceLogicalLocation.h"
#include "address/ResourceOpenMode.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>

class DataStream;
class String;
struct ResourceLocationInfo;

class ResourceConcreteLocation : public ResourceLogicalLocation, public ListNode<ResourceConcreteLocation>
{
public:
    // Access answers of GetAccess.
    static constexpr int kAccessNone = 0;
    static constexpr int kAccessRead = 1;
    static constexpr int kAccessReadWrite = 3;

    // Joins the head of list `listIndex` (0 or 1; every location kind passes 1).
    explicit ResourceConcreteLocation(Symbol name, int32_t listIndex = 1);
    // Leaves its list.
    ~ResourceConcreteLocation() override;

    ResourceConcreteLocation(const ResourceConcreteLocation&) = delete;
    ResourceConcreteLocation& operator=(const ResourceConcreteLocation&) = delete;

    // Children first (the first location to claim a name keeps it), then the own names.
    bool GetResourceAddresses(ResourceAddressMap& out, const String* pattern) override;
    bool GetResourceLocations(ResourceLocationMap& out, const String* pattern) override;
    // The location's own names only, never its children's. The base holds none.
    bool GetResourceNames(ResourceNameSet& out, const String* pattern) override;
    // The own file names as stored (GetFileName of every own name); the children are not asked.
    bool GetResourceFileNames(ResourceFileNameSet& out, const String* pattern) override;
    // A child that holds the name, else this location when it holds it, else null.
    Ptr<ResourceConcreteLocation> LocateResource(const Symbol& name) override;

    // A kind whose names can change without a report (the base, kinds made elsewhere) is asked
    // on every lookup.
    bool ReportsNameChanges() override { return false; }

    // The address of the location itself.
    virtual ResourceAddress GetAddress() = 0;
    virtual bool HasResource(const Symbol& name) = 0;
    // kAccessNone (no such resource), kAccessRead or kAccessReadWrite.
    virtual int GetAccess(const Symbol& name);
    virtual bool SetAccess(const Symbol& name, int access);
    // Makes an existing resource writable; false when it is absent or stays read-only.
    virtual bool PrepareWrite(const Symbol& name);
    // Reserved: every kind answers false and nothing asks it.
    virtual bool IsReservedQuery() { return false; }
    // Fills what the location knows of the resource; false when absent.
    virtual bool GetInfo(const Symbol& name, ResourceLocationInfo& info);
    // The size GetInfo reports for each file name, in the set's order, into sizes[0] to
    // sizes[names.size() - 1]; 0 for a name it reports nothing of. A kind that can size many
    // names at less than a query each overrides it (a folder of hundreds of event logs).
    virtual void GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes);
    // The size a stream of each named resource reports when opened for reading, in the set's
    // order, into sizes[0] to sizes[names.size() - 1]; false at the first resource that cannot be
    // opened for reading (its size and those after it are left as they were). The base opens
    // a stream of each; a kind that can open and size its resources more cheaply overrides it (a
    // folder).
    virtual bool GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes);
    // The file name as stored, empty when absent.
    virtual String GetFileName(const Symbol& name);
    // The resource as a stream in the given mode, null on failure. CreateAlways makes the
    // resource anew (an existing one is truncated); OpenExisting requires it to exist. A kind
    // that cannot write answers a request with the write bit by null.
    virtual Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition);
    virtual bool Delete(const Symbol& name);
    virtual bool Rename(const Symbol& name, const String& newFileName);
    virtual void SetCacheMode(int) {}
    virtual bool IsCachePending() { return false; }
    // A new resource of that file name, as a stream for writing; null when the kind cannot create.
    virtual Ptr<DataStream> Create(const String& fileName, ResourceOpenMode mode);

    // Create, then report the new resource's address to the resource layer's hook, which lets a
    // handle record that already names it (looked up without creating one) resolve its location,
    // so that it sees the resource. The stream, or null.
    Ptr<DataStream> CreateResource(const String& fileName, ResourceOpenMode mode);
    // Copies every resource of the source here (in file-name order) and answers the count copied.
    // With deleteOthers, the resources the source did not supply are deleted afterwards, but only
    // when both listings worked and every copy succeeded: a partial copy deletes nothing.
    uint32_t CopyResourcesFrom(const Ptr<ResourceConcreteLocation>& source, bool deleteOthers);

    // Interlocked; reaching 0 deletes nothing (locations live until they are deleted explicitly).
    // A separate count from the logical one of the base.
    int32_t ModifyRefCount(int32_t delta) { return mConcreteRefCount.fetch_add(delta) + delta; }
    int32_t GetRefCount() const { return mConcreteRefCount.load(); }
    int32_t GetListIndex() const { return mListIndex; }

    // The names of every concrete location.
    static void GetAllNames(ResourceNameSet& out);

private:
    friend struct ResourceConcreteLocationList;
    std::atomic<int32_t> mConcreteRefCount{0};
    int32_t mListIndex = 1;
};

void PtrModifyRefCount(ResourceConcreteLocation* location, int delta);

// Called by CreateResource with the address of each resource a location created. The resource
// layer installs it when it starts (handle records live there); unset, creating tells nobody.
using ResourceCreatedHook = void (*)(const ResourceAddress& address);
void SetResourceCreatedHook(ResourceCreatedHook hook);

// The concrete location that holds a name, as the root location "<>" resolves it; null when none
// does or there is no root. Defined with the root (address/ResourceRootLocation.cpp).
Ptr<ResourceConcreteLocation> ResourceFindLocation(const Symbol& name);
// The newest location whose name is the given name (list 0 first, then list 1), or null.
Ptr<ResourceConcreteLocation> ResourceLocationFind(const Symbol& name);
// The newest location of list 1 whose own address equals the address, or null.
Ptr<ResourceConcreteLocation> ResourceConcreteLocationFindByAddress(const ResourceAddress& address);
