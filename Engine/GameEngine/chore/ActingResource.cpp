#include "chore/ActingResource.h"

#include <new>

#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

MetaClassDescription* ActingResource::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingResource>();
}

void ActingResource::CopyFrom(ActingResource& source, ActingResource& target, const Handle<PropertySet>& hParent)
{
    CopyOverridableValues(source, target, hParent);
    target.mResource = source.mResource;
    target.mValidIntensityRange = source.mValidIntensityRange;
}

ActingResourceOwner::~ActingResourceOwner()
{
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
        delete mResourcePtrs[i];
    mResourcePtrs.Truncate(0);
}

ActingResource* ActingResourceOwner::AddResource(Symbol name, MetaClassDescription* pType)
{
    auto* resource = new (std::nothrow) ActingResource(GetOverridableValuesHandle());
    if (resource == nullptr)
        return nullptr;
    if (mResourcePtrs.Push(resource) == nullptr)
    {
        delete resource;
        return nullptr;
    }
    if (!name.IsEmpty() && pType != nullptr)
        resource->mResource.SetFromAddress(ResourceAddress(name), pType);
    return resource;
}

int32_t ActingResourceOwner::RemoveResource(Symbol name)
{
    for (int32_t i = 0; i < mResourcePtrs.GetSize();)
    {
        if (mResourcePtrs[i]->mResource.GetName() == name)
        {
            delete mResourcePtrs[i];
            mResourcePtrs.RemoveElement(i);
        }
        else
            ++i;
    }
    return mResourcePtrs.GetSize();
}

ActingResource* ActingResourceOwner::FindResource(Symbol name)
{
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
    {
        if (mResourcePtrs[i]->mResource.GetName() == name)
            return mResourcePtrs[i];
    }
    return nullptr;
}

void ActingResourceOwner::CopyResources(ActingResourceOwner& source, ActingResourceOwner& target)
{
    while (target.mResourcePtrs.GetSize() > 0)
    {
        const int32_t before = target.mResourcePtrs.GetSize();
        target.RemoveResource(target.mResourcePtrs[0]->mResource.GetName());
        // Removal by name always takes the first resource with it; this guards the loop anyway.
        if (target.mResourcePtrs.GetSize() == before)
            break;
    }
    for (int32_t i = 0; i < source.mResourcePtrs.GetSize(); ++i)
    {
        ActingResource& from = *source.mResourcePtrs[i];
        ActingResource* copy = target.AddResource(from.mResource.GetName(), from.mResource.GetTypeDescription());
        if (copy != nullptr)
            ActingResource::CopyFrom(from, *copy, target.GetOverridableValuesHandle());
    }
}

int32_t ActingResourceOwner::SerializeResources(MetaStream& stream)
{
    MetaClassDescription* type = ::GetMetaClassDescription<ActingResource>();
    MetaOperation serialize = GetSerializeOperation(type);
    int32_t count = mResourcePtrs.GetSize();
    stream.SerializeInt32(&count);
    if (!stream.IsRead())
    {
        for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
        {
            const int32_t result = serialize(mResourcePtrs[i], type, nullptr, &stream);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    // A stored resource takes at least its override marker and its two range bounds.
    if (count < 0 || !stream.CountFits(count, 12))
        return RefuseDataWith(eMetaOp_Fail, "Acting", "resource count %d does not fit in the bytes left", count);
    for (int32_t i = 0; i < count; ++i)
    {
        ActingResource* resource = AddResource(Symbol(), nullptr);
        if (resource == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = serialize(resource, type, nullptr, &stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

void ActingResourceOwner::CompleteResources(MetaStream& stream)
{
    const Handle<PropertySet> hOwnSet = GetOverridableValuesHandle();
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
    {
        ActingOwnerSerializeComplete(stream, *mResourcePtrs[i]);
        mResourcePtrs[i]->SetParentProps(hOwnSet);
    }
}

bool ActingResourceOwner::LoadResourceClips(void* pUserData)
{
    MetaClassDescription* clipType = ::GetMetaClassDescription<AnimOrChore>();
    bool ok = true;
    for (int32_t i = 0; i < mResourcePtrs.GetSize(); ++i)
    {
        AnimOrChore& clip = mResourcePtrs[i]->mResource;
        const int32_t result = PerformMetaOperation(&clip, clipType, nullptr, eMetaOpId_Load, nullptr, pUserData);
        ok = ok && result == eMetaOp_Succeed;
        if (result != eMetaOp_Fail)
            continue;
        String name;
        PerformMetaOperation(&clip, clipType, nullptr, eMetaOpId_GetName, &MetaOperation_GetName_Default, &name);
        if (ConsoleBase* console = GetEngineConsole())
            console->Printf("\"%s\": Failed to load all dependant resources.\n", name.c_str());
    }
    return ok;
}
