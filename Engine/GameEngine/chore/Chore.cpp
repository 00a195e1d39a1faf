#include "chore/Chore.h"

#include <new>

#include "address/ResourceAddress.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "containers/ArrayCapacity.h"
#include "core/diag/Diagnostics.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"

namespace
{
// The list growth of chores and agents: the larger of 10 and the capacity.
constexpr ArrayGrowth kChoreListGrowth{10, 10};

// The chore a handle names, loaded on demand; null when it names something else or nothing.
Chore* ChoreOfHandle(const HandleBase& handle)
{
    if (handle.GetTypeDescription() != GetMetaClassDescription<Chore>())
        return nullptr;
    return static_cast<Chore*>(handle.GetObject());
}

bool IsLineType(const MetaClassDescription* type)
{
    return type != nullptr &&
           (type == GetMetaClassDescription<LanguageRes>() || type == GetMetaClassDescription<LanguageResource>());
}

void ReportChoreTooDeep(const char* walk, const String& name)
{
    EngineLog(LogLevel::Warning, "Chore", "%s stopped at depth %d in chore \"%s\"\n", walk, Chore::kMaxNestingDepth,
              name.c_str());
}
} // namespace

template <class T>
bool Chore::AppendOwned(DCArray<Ptr<T>>& list, T* element)
{
    if (list.GetSize() == list.mCapacity && !list.AddCapacity(ArrayGrowthStep(list.mCapacity, kChoreListGrowth)))
        return false;
    return list.Push(Ptr<T>(element)) != nullptr;
}

Chore::Chore()
{
    mFlags.mFlags = eFlag_BackgroundLoop;
}

Chore::Chore(const Chore& other)
    : mName(other.mName), mFlags(other.mFlags), mLength(other.mLength), mEditorProps(other.mEditorProps),
      mChoreSceneFile(other.mChoreSceneFile), mRenderDelay(other.mRenderDelay),
      mSynchronizedToLocalization(other.mSynchronizedToLocalization), mDependencies(other.mDependencies),
      mToolProps(other.mToolProps), mWalkPaths(other.mWalkPaths), mpBaseChore(other.mpBaseChore)
{
    for (int32_t i = 0; i < other.mResources.GetSize(); ++i)
    {
        auto* copy = new (std::nothrow) ChoreResource(*other.mResources[i]);
        if (copy == nullptr || !AppendOwned(mResources, copy))
        {
            delete copy;
            break;
        }
        copy->mpChore = this;
        if (copy->mFlags.Test(ChoreResource::eFlag_Cut))
            mCuts.Push(Ptr<ChoreResource>(copy));
    }
    for (int32_t i = 0; i < other.mAgents.GetSize(); ++i)
    {
        auto* copy = new (std::nothrow) ChoreAgent(*other.mAgents[i]);
        if (copy == nullptr || !AppendOwned(mAgents, copy))
        {
            delete copy;
            break;
        }
        copy->mpChore = this;
    }
    mNumResources = mResources.GetSize();
    mNumAgents = mAgents.GetSize();
}

Chore::~Chore()
{
    mCuts.Truncate(0);
    for (int32_t i = mResources.GetSize() - 1; i >= 0; --i)
    {
        delete mResources[i].Get();
        mResources.RemoveLast();
    }
    for (int32_t i = mAgents.GetSize() - 1; i >= 0; --i)
    {
        delete mAgents[i].Get();
        mAgents.RemoveLast();
    }
}

ChoreAgent* Chore::GetAgent(int32_t index) const
{
    return index >= 0 && index < mAgents.GetSize() ? mAgents[index].Get() : nullptr;
}

ChoreResource* Chore::GetResource(int32_t index) const
{
    return index >= 0 && index < mResources.GetSize() ? mResources[index].Get() : nullptr;
}

bool Chore::IsValidResourceIndex(int32_t index) const
{
    return GetResource(index) != nullptr;
}

int32_t Chore::FindAgentIndex(Symbol name) const
{
    for (int32_t i = 0; i < mAgents.GetSize(); ++i)
    {
        if (Symbol(mAgents[i]->mAgentName) == name)
            return i;
    }
    return -1;
}

int32_t Chore::FindFlaggedAgent() const
{
    for (int32_t i = 0; i < mAgents.GetSize(); ++i)
    {
        if (mAgents[i]->mFlags.Test(ChoreAgent::eFlag_ChoreAgent))
            return i;
    }
    return -1;
}

bool Chore::FindResourcesByName(Symbol name, DCArray<int32_t>& out) const
{
    out.Truncate(0);
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        if (mResources[i]->mResName != name)
            continue;
        if (out.GetSize() == out.mCapacity)
            out.AddCapacity(out.mCapacity == 0 ? 8 : out.mCapacity);
        out.Push(i);
    }
    return out.GetSize() > 0;
}

void Chore::GetAgentNames(DCArray<String>& out) const
{
    for (int32_t i = 0; i < mAgents.GetSize(); ++i)
    {
        if (out.GetSize() == out.mCapacity)
            out.AddCapacity(ArrayGrowthStep(out.mCapacity, kChoreListGrowth));
        out.Push(mAgents[i]->mAgentName);
    }
}

int32_t Chore::AddResource(Symbol name, MetaClassDescription* pType, int32_t addFlags, const HandleBase& handle)
{
    int32_t index = -1;
    DCArray<int32_t> existing;
    if ((addFlags & eAdd_ReuseByName) != 0 && FindResourcesByName(name, existing))
        index = existing[0];
    if (index < 0)
    {
        auto* resource = new (std::nothrow) ChoreResource();
        if (resource == nullptr || !AppendOwned(mResources, resource))
        {
            delete resource;
            return -1;
        }
        mNumResources = mResources.GetSize();
        resource->mpChore = this;
        index = mNumResources - 1;
        resource->mbIsAgentResource = (addFlags & eAdd_AgentResource) != 0;
        if ((addFlags & eAdd_Clip) != 0)
            resource->mFlags.Set(ChoreResource::eFlag_Clip);
        else
            resource->mFlags.Clear(ChoreResource::eFlag_Clip);
        if ((addFlags & (eAdd_Embedded | eAdd_Clip)) != 0)
        {
            resource->mhObject = handle;
            if ((addFlags & eAdd_Embedded) != 0)
                resource->SetEmbedded(name);
            else
                resource->SetResourceName(name, pType, false);
        }
        else
        {
            resource->SetResourceName(name, pType, false);
        }
    }

    const bool subChore = pType != nullptr && pType == GetMetaClassDescription<Chore>();
    if (!subChore || (addFlags & (eAdd_AddSubChoreAgents | eAdd_ListOnSubChoreAgents)) == 0)
        return index;
    Handle<Chore> hSub = Handle<Chore>::HandleFromName(name);
    Chore* sub = hSub.GetObject();
    if (sub == nullptr)
        return index;
    DCArray<String> names;
    sub->GetAgentNames(names);
    for (int32_t i = 0; i < names.GetSize(); ++i)
    {
        const String& agentName = names[i];
        if ((addFlags & eAdd_AddSubChoreAgents) != 0 && FindAgentIndex(Symbol(agentName)) < 0 &&
            (!agentName.EqualsNoCase(String("default")) || (addFlags & eAdd_IncludeDefaultAgent) != 0))
            AddAgent(agentName);
        if ((addFlags & eAdd_ListOnSubChoreAgents) != 0)
        {
            if (ChoreAgent* agent = GetAgent(FindAgentIndex(Symbol(agentName))))
                agent->AddResource(index);
        }
    }
    return index;
}

int32_t Chore::AddAgent(const String& name)
{
    const int32_t found = FindAgentIndex(Symbol(name));
    if (found >= 0)
        return found;
    auto* agent = new (std::nothrow) ChoreAgent();
    if (agent == nullptr || !AppendOwned(mAgents, agent))
    {
        delete agent;
        return -1;
    }
    agent->mpChore = this;
    agent->SetAgentName(name);
    mNumAgents = mAgents.GetSize();
    return mNumAgents - 1;
}

int32_t Chore::GetOrAddChoreAgent()
{
    const int32_t flagged = FindFlaggedAgent();
    if (flagged >= 0)
        return flagged;
    const int32_t index = AddAgent(mName);
    if (ChoreAgent* agent = GetAgent(index))
        agent->SetChoreAgentFlag(true);
    return index;
}

void Chore::RemoveFromCuts(const ChoreResource* resource)
{
    for (int32_t i = 0; i < mCuts.GetSize(); ++i)
    {
        if (mCuts[i].Get() == resource)
        {
            mCuts.RemoveElement(i);
            return;
        }
    }
}

void Chore::RemoveResource(int32_t index)
{
    ChoreResource* resource = GetResource(index);
    if (resource == nullptr)
        return;
    if (resource->mFlags.Test(ChoreResource::eFlag_Cut))
        RemoveFromCuts(resource);
    mResources.RemoveElement(index);
    for (int32_t i = 0; i < mAgents.GetSize(); ++i)
        mAgents[i]->RemoveResourceIndex(index);
    delete resource;
    mNumResources = mResources.GetSize();
}

void Chore::RemoveAgent(int32_t index)
{
    ChoreAgent* agent = GetAgent(index);
    if (agent == nullptr)
        return;
    mAgents.RemoveElement(index);
    mNumAgents = mAgents.GetSize();
    delete agent;
}

void Chore::Clear()
{
    ClearAtDepth(0);
}

void Chore::ClearAtDepth(int32_t depth)
{
    mpBaseChore = nullptr;
    for (int32_t i = 0; i < mCuts.GetSize(); ++i)
    {
        Chore* cut = GetCutChore(i);
        if (cut == nullptr || cut == this)
            continue;
        if (depth + 1 >= kMaxNestingDepth)
        {
            ReportChoreTooDeep("Clearing cuts", mName);
            break;
        }
        cut->ClearAtDepth(depth + 1);
    }
    mCuts.Truncate(0);
    while (mResources.GetSize() > 0)
        RemoveResource(0);
    while (mAgents.GetSize() > 0)
        RemoveAgent(0);
}

float Chore::ComputeLength() const
{
    float length = 0.0f;
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        const ChoreResource& resource = *mResources[i];
        if (!resource.mbEnabled)
            continue;
        const int32_t blocks = resource.mBlocks.GetSize();
        if (blocks > 0 && resource.mBlocks[blocks - 1].mEndTime > length)
            length = resource.mBlocks[blocks - 1].mEndTime;
        const DCArray<Ptr<AnimationValueInterfaceBase>>& values = resource.mControlAnimation.mValues;
        for (int32_t v = 0; v < values.GetSize(); ++v)
        {
            if (values[v] && values[v]->GetLastKeyTime() > length)
                length = values[v]->GetLastKeyTime();
        }
    }
    return length;
}

void Chore::SetLength(float length)
{
    if (length > 0.0f)
    {
        mLength = length;
        return;
    }
    const float computed = ComputeLength();
    if (length == -2.0f && mLength > computed)
        return;
    mLength = computed;
}

Chore* Chore::GetBaseChore()
{
    return mFlags.Test(eFlag_IsCut) ? mpBaseChore : this;
}

String Chore::GetBaseChoreName() const
{
    if (mFlags.Test(eFlag_IsCut) && mpBaseChore != nullptr)
        return mpBaseChore->mName;
    return mName;
}

Chore* Chore::GetMasterCut()
{
    return GetMasterCutAtDepth(0);
}

Chore* Chore::GetMasterCutAtDepth(int32_t depth)
{
    if (mFlags.Test(eFlag_IsCut) && mpBaseChore != nullptr)
    {
        if (depth + 1 >= kMaxNestingDepth)
        {
            ReportChoreTooDeep("The master cut search", mName);
            return this;
        }
        return mpBaseChore->GetMasterCutAtDepth(depth + 1);
    }
    for (int32_t i = 0; i < mCuts.GetSize(); ++i)
    {
        if (!mCuts[i]->mFlags.Test(ChoreResource::eFlag_MasterCut))
            continue;
        if (Chore* cut = GetCutChore(i))
            return cut;
    }
    return this;
}

Handle<Chore> Chore::GetHandle() const
{
    return Handle<Chore>(mhOwnRecord.GetHandleObjectInfo());
}

void Chore::SetHandleMember(HandleObjectInfo* pRecord)
{
    mhOwnRecord.SetObject(pRecord);
}

ChoreResource* Chore::GetCut(int32_t index) const
{
    return index >= 0 && index < mCuts.GetSize() ? mCuts[index].Get() : nullptr;
}

Chore* Chore::GetCutChore(int32_t index) const
{
    ChoreResource* cut = GetCut(index);
    return cut != nullptr ? ChoreOfHandle(cut->mhObject) : nullptr;
}

int32_t Chore::ResolveCutChores()
{
    int32_t count = 0;
    for (int32_t i = 0; i < mCuts.GetSize(); ++i)
    {
        Chore* cut = GetCutChore(i);
        if (cut == nullptr || cut == this)
            continue;
        cut->mpBaseChore = this;
        ++count;
    }
    return count;
}

ChoreResource* Chore::FindNextBlockStart(float& time) const
{
    ChoreResource* best = nullptr;
    float bestDelta = 99999.0f;
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        ChoreResource* resource = mResources[i].Get();
        if (!IsLineType(resource->mhObject.GetTypeDescription()) || resource->mhObject.GetObject() == nullptr)
            continue;
        for (int32_t b = 0; b < resource->mBlocks.GetSize(); ++b)
        {
            const float delta = resource->mBlocks[b].mStartTime - time;
            if (delta >= 0.0f && delta <= bestDelta)
            {
                bestDelta = delta;
                best = resource;
            }
        }
    }
    if (best != nullptr)
        time += bestDelta;
    return best;
}

bool Chore::HasNoAudio(int32_t depth) const
{
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        if (!mResources[i]->HasNoAudio(depth))
            return false;
    }
    return true;
}

namespace
{
// Load-now walks pass through the meta operation, so their depth is counted here.
int32_t gChoreLoadDepth = 0;
} // namespace

bool Chore::LoadResources()
{
    if (gChoreLoadDepth >= kMaxNestingDepth)
    {
        ReportChoreTooDeep("Loading resources", mName);
        return true;
    }
    ++gChoreLoadDepth;
    Handle<Chore> own = GetHandle();
    if (HandleObjectInfo* record = own.GetHandleObjectInfo())
        record->ModifyLockCount(1);
    for (int32_t i = 0; i < mResources.GetSize(); ++i)
    {
        ChoreResource* resource = mResources[i].Get();
        HandleObjectInfo* record = resource->mhObject.GetHandleObjectInfo();
        if (!resource->mbEnabled || record == nullptr || record == HandleObjectInfo::GetSharedEmptyRecord())
            continue;
        record->EnsureLoaded();
        void* object = record->GetObject();
        if (object != nullptr)
            PerformMetaOperation(object, record->GetType(), nullptr, eMetaOpId_Load, nullptr, nullptr);
    }
    if (HandleObjectInfo* record = own.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
    --gChoreLoadDepth;
    return true;
}

void Chore::LinkClipResources(Chore& chore)
{
    Chore* base = chore.GetBaseChore();
    if (base == nullptr)
        return;
    const Symbol baseName(base->mName);
    for (int32_t i = 0; i < chore.mResources.GetSize(); ++i)
    {
        ChoreResource& resource = *chore.mResources[i];
        if (!resource.mFlags.Test(ChoreResource::eFlag_Clip))
            continue;
        if (resource.mResName == baseName)
        {
            Handle<Chore> own = base->GetHandle();
            if (!own.IsEmpty())
                resource.mhObject = own;
            else
                resource.mhObject.SetObject(ResourceAddress(baseName), GetMetaClassDescription<Chore>());
            continue;
        }
        for (int32_t c = 0; c < base->mCuts.GetSize(); ++c)
        {
            if (base->mCuts[c]->mResName == resource.mResName)
            {
                resource.mhObject = base->mCuts[c]->mhObject;
                break;
            }
        }
    }
}
