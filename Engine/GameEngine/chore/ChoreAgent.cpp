#include "chore/ChoreAgent.h"

#include "chore/Chore.h"
#include "chore/ChoreResource.h"
#include "containers/ArrayCapacity.h"

ChoreAgent::ChoreAgent()
{
    mAgentEnabledRule.mFlags.Set(Rule::eFlag_NoRuntimeProps);
}

bool ChoreAgent::HasResource(int32_t index) const
{
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        if (mResources[i] == index)
            return true;
    }
    return false;
}

void ChoreAgent::AddResource(int32_t index)
{
    if (HasResource(index))
        return;
    if (mResources.GetSize() == mResources.mCapacity)
        mResources.AddCapacity(ArrayGrowthStep(mResources.mCapacity, ArrayGrowth{10, 10}));
    mResources.Push(index);
}

void ChoreAgent::RemoveResourceIndex(int32_t index)
{
    RemoveResourceValue(index);
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        if (mResources[i] > index)
            --mResources[i];
    }
}

void ChoreAgent::RemoveResourceValue(int32_t index)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        if (mResources[i] != index)
            mResources[kept++] = mResources[i];
    }
    mResources.Truncate(kept);
}

ChoreResource* ChoreAgent::GetAgentResource() const
{
    Chore* chore = mpChore.Get();
    if (chore == nullptr)
        return nullptr;
    DCArray<int32_t> found;
    return chore->FindResourcesByName(Symbol(mAgentName), found) ? chore->GetResource(found[0]) : nullptr;
}

void ChoreAgent::SetAgentName(const String& name)
{
    if (!mAgentName.empty())
    {
        if (ChoreResource* own = GetAgentResource())
            own->SetResourceName(Symbol(name), nullptr, false);
        if (ChoreResource* blocking = GetBlockingResource(false))
            blocking->SetResourceName(Symbol(name + kBlockingSuffix), nullptr, false);
        if (ChoreResource* pathBlocking = GetPathBlockingResource(false))
            pathBlocking->SetResourceName(Symbol(name + kPathBlockingSuffix), nullptr, false);
    }
    mAgentName = name;
}

void ChoreAgent::SetChoreAgentFlag(bool set)
{
    if (set)
        mFlags.Set(eFlag_ChoreAgent);
    else
        mFlags.Clear(eFlag_ChoreAgent);
}

ChoreResource* ChoreAgent::GetBlockingResource(bool create)
{
    return GetSuffixedResource(kBlockingSuffix, ChoreResource::eFlag_Blocking, ChoreResource::kBlockingPriority,
                               create);
}

ChoreResource* ChoreAgent::GetPathBlockingResource(bool create)
{
    return GetSuffixedResource(kPathBlockingSuffix, ChoreResource::eFlag_PathBlocking,
                               ChoreResource::kPathBlockingPriority, create);
}

ChoreResource* ChoreAgent::GetSuffixedResource(const char* suffix, uint32_t flag, int32_t priority, bool create)
{
    Chore* chore = mpChore.Get();
    if (chore == nullptr)
        return nullptr;
    const Symbol name(mAgentName + suffix);
    DCArray<int32_t> found;
    if (chore->FindResourcesByName(name, found))
        return chore->GetResource(found[0]);
    if (!create)
        return nullptr;
    const int32_t index = chore->AddResource(name, nullptr, Chore::eAdd_AgentResource, HandleBase());
    ChoreResource* resource = chore->GetResource(index);
    if (resource == nullptr)
        return nullptr;
    resource->mControlAnimation.ReleaseValues();
    resource->mPriority = priority;
    resource->mFlags.Set(flag);
    AddResource(index);
    return resource;
}
