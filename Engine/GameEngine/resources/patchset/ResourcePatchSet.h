#pragma once

// A resource patch set: a named, prioritised list of mappings, each putting one location (by name)
// under a destination logical location. Enabling the set adds every mapping as a child of its
// destination under the set's name and priority; disabling removes them. Because logical locations
// ask their children by descending priority, sets shadow one another by priority.
//
// Every set ever made sits in one list in construction order and lives until ShutdownAll. A set
// whose last enable found a location missing is pending; the framer retries pending sets after each
// mount. Main thread only (the reference count alone is atomic).

#include "address/ResourceAddress.h"
#include "address/ResourceLogicalLocation.h"
#include "containers/DCArray.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ResourceConcreteLocation;

class ResourcePatchSet : public ListNode<ResourcePatchSet, 0>, public ListNode<ResourcePatchSet, 1>
{
public:
    enum : uint32_t
    {
        eFlag_Enabled = 0x2,
        eFlag_Dynamic = 0x4,
        eFlag_Bootable = 0x8,
        eFlag_Sticky = 0x10,
    };

    struct SetData
    {
        Symbol mSrcLocation;
        Symbol mDstLocation;
    };

    // Joins the tail of the set list.
    ResourcePatchSet();
    virtual ~ResourcePatchSet();
    ResourcePatchSet(const ResourcePatchSet&) = delete;
    ResourcePatchSet& operator=(const ResourcePatchSet&) = delete;

    virtual void Print();

    void SetName(Symbol name) { mName = name; }
    Symbol GetName() const { return mName; }
    void SetPriority(int32_t priority) { mPriority = priority; }
    int32_t GetPriority() const { return mPriority; }
    uint32_t& GetFlags() { return mFlags; }
    bool IsEnabled() const { return (mFlags & eFlag_Enabled) != 0; }
    bool IsPending() const { return mbPending; }
    const std::vector<SetData>& GetMappings() const { return mSetData; }

    // Takes effect at the next enable (after a disable, for an enabled set).
    void AddMapping(Symbol source, Symbol destination);

    // False when a mapping names a missing location (nothing mapped, the set becomes pending) or,
    // with checkResources and without force, when loaded resources stand in the way.
    bool Enable(bool checkResources, bool force);
    // False (nothing changed) when loaded resources stand in the way and force is false; their
    // names go to the console and to `blocking` when given.
    bool Disable(bool force, DCArray<Symbol>* blocking = nullptr);

    // Looks only at the set's own sources, enabled or not.
    Ptr<ResourceConcreteLocation> LocateResource(const Symbol& name);
    ResourceAddress GetResourceAddress(const Symbol& name);
    bool GetResourceAddresses(ResourceAddressMap& out, const String* pattern);

    // Unloads what the set's sources provide where it can; false when something loaded remains.
    bool ReleaseAffectedResources(DCArray<Symbol>* blocking = nullptr);

    // The first set of that name in construction order, or null.
    static Ptr<ResourcePatchSet> Find(Symbol name);
    static void GetAll(std::vector<Ptr<ResourcePatchSet>>& out);
    static void GetAllNames(ResourceNameSet& out);
    // The pending sets in the order they became pending.
    static std::vector<Ptr<ResourcePatchSet>> GetPending();
    // Engine shutdown: every set is deleted whatever its reference count.
    static void ShutdownAll();

    int32_t ModifyRefCount(int32_t delta) { return mRefCount.fetch_add(delta) + delta; }

private:
    void SetPending(bool pending);
    // Whether another enabled set maps the same source location anywhere.
    bool IsMappedByAnotherEnabledSet(const SetData& mapping) const;
    // Marks failed loads for loading again and lets located-by-name records find their location.
    static void RepairObjectCache();

    std::atomic<int32_t> mRefCount{0};
    Symbol mName;
    int32_t mPriority = 0;
    uint32_t mFlags = 0;
    bool mbPending = false;
    std::vector<SetData> mSetData;
};

void PtrModifyRefCount(ResourcePatchSet* set, int delta);
// Named only, for the containers of counted pointers to sets; it has no description of its own.
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourcePatchSet>)
{
    return "ResourcePatchSet";
}

// Described with its two members under their own names (ResourcePatchSetDescription.cpp).
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourcePatchSet::SetData>)
{
    return "ResourcePatchSet::SetData";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourcePatchSet::SetData>();
