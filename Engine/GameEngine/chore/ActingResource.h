#pragma once

// ActingResource: one animation or chore of a palette, with the intensities for which it may be
// chosen. ActingResourceOwner: the base of palettes and accent palettes, which own their resources
// (made only through AddResource, deleted on removal and with the owner) and give each one the
// owner's override set as parent.

#include <cstdint>

#include "animation/AnimOrChore.h"
#include "chore/ActingOverridablePropOwner.h"
#include "containers/DCArray.h"
#include "core/math/TRange.h"

class ActingResource : public ActingOverridablePropOwner
{
public:
    // mRuntimeFlags bit 0: chosen since the marks were last cleared.
    static constexpr int32_t kChosenMark = 0x1;

    ActingResource() = default;
    explicit ActingResource(const Handle<PropertySet>& hParent) : ActingOverridablePropOwner(hParent) {}
    ActingResource(const ActingResource& other) = default;
    ~ActingResource() override = default;
    MetaClassDescription* GetMetaClassDescription() override;

    // Overrides as CopyOverridableValues with the parent, then the clip and the intensity range
    // (the run-time marks are not copied).
    static void CopyFrom(ActingResource& source, ActingResource& target, const Handle<PropertySet>& hParent);

    AnimOrChore mResource;
    int32_t mRuntimeFlags = 0;
    TRange<float> mValidIntensityRange{0.0f, 2.0f};
};

class ActingResourceOwner : public ActingOverridablePropOwner
{
public:
    ActingResourceOwner() = default;
    ActingResourceOwner(const ActingResourceOwner&) = delete;
    ActingResourceOwner& operator=(const ActingResourceOwner&) = delete;
    // Deletes every resource in array order.
    ~ActingResourceOwner() override;

    virtual DCArray<ActingResource*>& GetResources() { return mResourcePtrs; }
    // A new resource parented to the owner's override set, appended, its clip set from the name and
    // type (left empty for an empty name or a null type).
    virtual ActingResource* AddResource(Symbol name, MetaClassDescription* pType);
    // Deletes every resource of that clip name, keeping the order of the others; answers how many
    // are left.
    virtual int32_t RemoveResource(Symbol name);
    virtual bool HasResource(Symbol name) { return FindResource(name) != nullptr; }
    virtual ActingResource* FindResource(Symbol name);

    // Removes the target's resources, then adds a copy of each source resource parented to the
    // target's override set.
    static void CopyResources(ActingResourceOwner& source, ActingResourceOwner& target);

    // The resources written after the members: a count, then each through the resource's type.
    int32_t SerializeResources(MetaStream& stream);
    // The second pass of each resource, then each re-parented to this owner's override set.
    void CompleteResources(MetaStream& stream);
    // Loads each resource's clip; false when any failed (each failure reported on the console).
    bool LoadResourceClips(void* pUserData);

    DCArray<ActingResource*> mResourcePtrs;
};

// Resources are owned by their palette; Ptr and the arrays count nothing.
inline void PtrModifyRefCount(ActingResource*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingResource>)
{
    return "ActingResource";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingResource>();
