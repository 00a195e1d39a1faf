#pragma once

// A named place in the resource name space ("<>", "<User>", "<Temp>"...) that holds no data of its
// own: it maps a resource name to the first of its children that holds it. Children are other
// logical locations or concrete ones, each mapped under the name of the resource set that mapped
// it and with a priority; lookups ask them from the highest priority down (equal priorities in the
// order they were mapped) and descend depth first.
//
// Every location, concrete ones included, sits in one process-wide list (newest first) and lives
// until it is deleted explicitly or by ShutdownAll: reference counts never delete. One recursive
// lock guards the list and every location's children; queries copy the children under it and ask
// them outside it, so children may take their own locks in any order against this one.

#include "address/ResourceAddress.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class ResourceConcreteLocation;
class ResourceLogicalLocation;
class String;
template <class K, class V, class Compare>
class Map;
template <class T, class Compare>
class Set;
template <class T>
class DCArray;

// The collections that the location queries fill: the first value stored for a name is kept.
using ResourceAddressMap = Map<Symbol, ResourceAddress, std::less<Symbol>>;
using ResourceLocationMap = Map<Symbol, Ptr<ResourceConcreteLocation>, std::less<Symbol>>;
using ResourceNameSet = Set<Symbol, std::less<Symbol>>;
using ResourceFileNameSet = Set<String, std::less<String>>;

void PtrModifyRefCount(ResourceLogicalLocation* location, int delta);

class ResourceLogicalLocation : public ListNode<ResourceLogicalLocation>
{
public:
    // One mapping, shared by reference count between a location's children and query snapshots.
    struct ChildEntry
    {
        std::atomic<int32_t> mRefCount{0};
        Symbol mSetName;
        int32_t mPriority = 0;
        Ptr<ResourceLogicalLocation> mpLocation;
    };

    // Joins the head of the logical-location list.
    explicit ResourceLogicalLocation(Symbol name);
    // Leaves the list (unless ShutdownAll already took it out), drops its children without
    // disabling them, and is unmapped from every location that still maps it.
    virtual ~ResourceLogicalLocation();

    ResourceLogicalLocation(const ResourceLogicalLocation&) = delete;
    ResourceLogicalLocation& operator=(const ResourceLogicalLocation&) = delete;

    // Not counted: the last call wins, and both run down the whole subtree.
    virtual void Enable();
    virtual void Disable();
    virtual bool IsEnabled() { return mbEnabled; }

    // Each child in order adds its entries ("pattern" is a wildcard mask, null for every name).
    // True when every child answered true (and when there are none).
    virtual bool GetResourceAddresses(ResourceAddressMap& out, const String* pattern);
    virtual bool GetResourceLocations(ResourceLocationMap& out, const String* pattern);
    virtual bool GetResourceNames(ResourceNameSet& out, const String* pattern);
    virtual bool GetResourceFileNames(ResourceFileNameSet& out, const String* pattern);
    // The name's address inside the location that holds it; the empty address when none does.
    virtual ResourceAddress GetResourceAddress(const Symbol& name);
    // The concrete location that holds the name: the first child that knows it, or null.
    virtual Ptr<ResourceConcreteLocation> LocateResource(const Symbol& name);
    // Whether every change to the names this location itself answers for is reported through
    // NoteResourceNamesChanged (address/RootNameCache.h). A logical location holds no names: its
    // answers follow its mappings, whose changes are reported.
    virtual bool ReportsNameChanges() { return true; }
    // ReportsNameChanges of this location and of everything mapped beneath it.
    bool AllReportNameChanges();

    // Maps a child under a set name and priority, after every child of greater or equal priority;
    // a child mapped into an enabled location is enabled. Both mapping changes then call the
    // mapping-changed hook. Refused (false) for a null child and for
    // a child that is this location or holds it, directly or through others: a cycle would make
    // enabling, the queries and printing recurse without end.
    bool AddChild(Symbol setName, int32_t priority, const Ptr<ResourceLogicalLocation>& child);
    // Removes the first mapping of that child under that set name. The child is disabled unless
    // another mapping (from any location) still holds it. Nothing happens when none matches.
    void RemoveChild(Symbol setName, const Ptr<ResourceLogicalLocation>& child);
    // Removes every mapping without disabling the children.
    void RemoveAllChildren();
    // Per mapping in order: the child's name, the set name and the priority.
    void GetChildren(DCArray<Symbol>& childNames, DCArray<Symbol>& setNames, DCArray<int>& priorities);
    // Writes the tree under this location to the console: its name, then per mapping the set name
    // and the child's name, recursing into the child. A location without children writes nothing.
    void PrintTree();

    // The newest location of that name, or null. Concrete locations are found too.
    static Ptr<ResourceLogicalLocation> Find(Symbol name);
    static void GetAllNames(ResourceNameSet& out);
    // Engine shutdown: every location loses its children, then every location is deleted whatever
    // its reference counts.
    static void ShutdownAll();

    // Interlocked; reaching 0 deletes nothing.
    int32_t ModifyRefCount(int32_t delta) { return mLogicalRefCount.fetch_add(delta) + delta; }
    int32_t GetLogicalRefCount() const { return mLogicalRefCount.load(); }

    Symbol mName;

protected:
    using Children = std::vector<Ptr<ChildEntry>>;
    // A copy of the children taken under the lock, to be asked outside it.
    Children SnapshotChildren();
    // Whether `target` is this location or lies anywhere beneath it (under the lock).
    bool Reaches(const ResourceLogicalLocation* target);

private:
    friend struct ResourceLogicalLocationList;
    std::atomic<int32_t> mLogicalRefCount{0};
    Children mChildren;
    bool mbEnabled = false;
    bool mbListed = false;
};

void PtrModifyRefCount(ResourceLogicalLocation::ChildEntry* entry, int delta);

// Called after a mapping was added or removed (a location mounted or unmounted), outside every
// location lock. The resource layer installs it when it starts (handle records live there) and
// lets the records the change affects find their locations again; unset, a change tells nobody.
using ResourceMappingChangedHook = void (*)();
void SetResourceMappingChangedHook(ResourceMappingChangedHook hook);
