#include "animation/AnimationMixerBase.h"

#include "animation/AnimationMixer.h"
#include "animation/MixerTypeRules.h"
#include "animation/TransitionMap.h"
#include "core/memory/ObjectPool.h"
#include "playback/PlaybackController.h"
#include "resources/HandleObjectInfo.h"

Symbol AbsoluteNodeTrackName()
{
    static const Symbol sName("absoluteNode");
    return sName;
}

// --- The lists --------------------------------------------------------------------------------------

void MixerValueList::PushFront(AnimationMixerValueInfo* info)
{
    info->mpPrevInMixer = nullptr;
    info->mpNextInMixer = mpHead;
    if (mpHead != nullptr)
        mpHead->mpPrevInMixer = info;
    else
        mpTail = info;
    mpHead = info;
    ++mCount;
}

void MixerValueList::PushBack(AnimationMixerValueInfo* info)
{
    info->mpNextInMixer = nullptr;
    info->mpPrevInMixer = mpTail;
    if (mpTail != nullptr)
        mpTail->mpNextInMixer = info;
    else
        mpHead = info;
    mpTail = info;
    ++mCount;
}

void MixerValueList::InsertBefore(AnimationMixerValueInfo* before, AnimationMixerValueInfo* info)
{
    info->mpNextInMixer = before;
    info->mpPrevInMixer = before->mpPrevInMixer;
    if (before->mpPrevInMixer != nullptr)
        before->mpPrevInMixer->mpNextInMixer = info;
    else
        mpHead = info;
    before->mpPrevInMixer = info;
    ++mCount;
}

void MixerValueList::Unlink(AnimationMixerValueInfo* info)
{
    if (info->mpPrevInMixer != nullptr)
        info->mpPrevInMixer->mpNextInMixer = info->mpNextInMixer;
    else
        mpHead = info->mpNextInMixer;
    if (info->mpNextInMixer != nullptr)
        info->mpNextInMixer->mpPrevInMixer = info->mpPrevInMixer;
    else
        mpTail = info->mpPrevInMixer;
    info->mpPrevInMixer = nullptr;
    info->mpNextInMixer = nullptr;
    --mCount;
}

bool MixerValueList::Contains(const AnimationMixerValueInfo* info) const
{
    for (const AnimationMixerValueInfo* e = mpHead; e != nullptr; e = e->mpNextInMixer)
        if (e == info)
            return true;
    return false;
}

// --- Child values -------------------------------------------------------------------------------------

void ReleaseMixerChildValue(AnimationValueInterfaceBase*& holder)
{
    AnimationValueInterfaceBase* value = holder;
    if (value == nullptr)
        return;
    if (MixerHierarchyNode* node = value->AsHierarchyNode())
        node->mpParentNode = nullptr;
    if (value->mFlags.Test(eAnimValue_OwnedByHolder))
    {
        holder = nullptr;
        delete value;
    }
}

namespace
{
// Gives up everything a contribution holds: scratch weights, the child value (deleted when owned),
// the transition map lock and the controller reference.
void ReleaseValueInfo(AnimationMixerValueInfo* info)
{
    delete[] info->mpRemappedWeights;
    info->mpRemappedWeights = nullptr;
    info->mRemapSerial = 0;
    ReleaseMixerChildValue(info->mpValue);
    info->SetTransitionMap(Handle<TransitionMap>());
    info->mpValue = nullptr;
    info->mpController = nullptr;
}

void MarkMixerAndParentsDirty(AnimationMixerBase* mixer)
{
    mixer->MarkDirty();
}
} // namespace

void InstallMixerDirtyHook()
{
    AnimationMixerValueInfo::SetMarkMixerDirtyHook(&MarkMixerAndParentsDirty);
}

void RemoveMixerDirtyHook()
{
    AnimationMixerValueInfo::SetMarkMixerDirtyHook(nullptr);
}

// --- The mixer ------------------------------------------------------------------------------------------

static_assert(ObjectFitsNamedPool<AnimationMixerBase>(NamedPool::AnimationMixerBase),
              "AnimationMixerBase outgrew the blocks of its pool");

void* AnimationMixerBase::operator new(size_t size) noexcept
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::AnimationMixerBase);
    return pool != nullptr ? pool->Allocate(size, "AnimationMixer") : nullptr;
}

void AnimationMixerBase::operator delete(void* block) noexcept
{
    if (block != nullptr)
        ObjectPool::GetNamedPool(NamedPool::AnimationMixerBase)->Free(block);
}

AnimationMixerBase::AnimationMixerBase(const AnimationMixerBase& other) : MixerHierarchyNode()
{
    mName = other.mName;
    mFlags = other.mFlags;
    mFlags.Clear(eMixer_HasAdditive);
    mFlags.Set(eMixer_NoActiveValues);
}

void AnimationMixerBase::DestroyValueInfo(AnimationMixerValueInfo* info)
{
    if (PlaybackController* controller = info->mpController.Get())
        controller->RemoveMixerValueInfo(info);
    ReleaseValueInfo(info);
    delete info;
}

AnimationMixerBase::~AnimationMixerBase()
{
    for (MixerValueList* list : {&mActiveValues, &mInactiveValues})
    {
        while (AnimationMixerValueInfo* info = list->mpHead)
        {
            list->Unlink(info);
            DestroyValueInfo(info);
        }
    }
    mpParentNode = nullptr;
}

void AnimationMixerBase::AddValue(PlaybackController* pController, std::unique_ptr<AnimationValueInterfaceBase> value,
                                  const HandleBase& hTransitionMap, const float* pWeights)
{
    AnimationValueInterfaceBase* holder = value.release();
    AddValueInfo(pController, holder, Handle<TransitionMap>(hTransitionMap.GetHandleObjectInfo()), pWeights);
}

AnimationMixerValueInfo* AnimationMixerBase::AddValueInfo(PlaybackController* pController,
                                                          AnimationValueInterfaceBase*& holder,
                                                          const Handle<TransitionMap>& hTransitionMap,
                                                          const float* pWeights)
{
    auto* info = new AnimationMixerValueInfo();
    if (info == nullptr)
        return nullptr;
    info->mpMixer = this;
    info->mpController = pController;
    info->mpValue = holder;
    info->mpWeights = pWeights;
    info->SetTransitionMap(hTransitionMap);
    if (HandleObjectInfo* record = info->mhTransitionMap.GetHandleObjectInfo())
        static_cast<void>(record->Load());
    // The map's groups rank themselves as the group properties say, before any pose reads them.
    AssignGroupPriorities(info->mhTransitionMap);
    mInactiveValues.PushFront(info);
    MarkDirty();
    if (pController != nullptr)
        pController->AddMixerValueInfo(info);
    if (holder != nullptr)
        if (MixerHierarchyNode* node = holder->AsHierarchyNode())
            node->mpParentNode = this;
    holder = nullptr;
    return info;
}

bool AnimationMixerBase::RemoveValuesOfController(PlaybackController* pController)
{
    bool removedActive = false;
    bool removedAny = false;
    for (MixerValueList* list : {&mActiveValues, &mInactiveValues})
    {
        AnimationMixerValueInfo* info = list->mpHead;
        while (info != nullptr)
        {
            AnimationMixerValueInfo* next = info->mpNextInMixer;
            if (info->mpController.Get() == pController)
            {
                list->Unlink(info);
                DestroyValueInfo(info);
                removedAny = true;
                removedActive = removedActive || list == &mActiveValues;
            }
            info = next;
        }
    }
    if (removedActive)
        MarkDirty();
    return removedAny;
}

AnimationMixerValueInfo* AnimationMixerBase::FindValueInfo(PlaybackController* pController, bool additive,
                                                           bool selector)
{
    for (MixerValueList* list : {&mActiveValues, &mInactiveValues})
    {
        for (AnimationMixerValueInfo* info = list->mpHead; info != nullptr; info = info->mpNextInMixer)
        {
            AnimationValueInterfaceBase* value = info->mpValue;
            if (info->mpController.Get() != pController || value == nullptr)
                continue;
            if (value->mFlags.Test(eAnimValue_NeedsRefresh))
                value->Refresh();
            if (value->mFlags.Test(eAnimValue_Additive) == additive &&
                value->mFlags.Test(eAnimValue_TransientTarget) == selector)
                return info;
        }
    }
    return nullptr;
}

void AnimationMixerBase::InsertActiveSorted(AnimationMixerValueInfo* info)
{
    const int32_t priority = info->mpController->mPriority;
    for (AnimationMixerValueInfo* e = mActiveValues.mpHead; e != nullptr; e = e->mpNextInMixer)
    {
        if (e->mpController->mPriority < priority)
        {
            mActiveValues.InsertBefore(e, info);
            return;
        }
    }
    mActiveValues.PushBack(info);
}

void AnimationMixerBase::SortValues()
{
    mFlags.Clear(eMixer_Dirty);
    // The work list: the active entries in their order, then the inactive ones from the head.
    AnimationMixerValueInfo* work = mActiveValues.mpHead;
    if (mActiveValues.mpTail != nullptr)
        mActiveValues.mpTail->mpNextInMixer = mInactiveValues.mpHead;
    else
        work = mInactiveValues.mpHead;
    mActiveValues = MixerValueList();
    mInactiveValues = MixerValueList();

    int32_t lowest = kMixerNoAdditivePriority;
    bool anyAdditive = false;
    while (work != nullptr)
    {
        AnimationMixerValueInfo* info = work;
        work = work->mpNextInMixer;
        info->mpPrevInMixer = nullptr;
        info->mpNextInMixer = nullptr;

        AnimationValueInterfaceBase* value = info->mpValue;
        PlaybackController* controller = info->mpController.Get();
        if (value != nullptr && value->mFlags.Test(eAnimValue_NeedsRefresh))
            value->Refresh();
        const bool silent = value == nullptr || value->mFlags.Test(eMixer_NoActiveValues);
        if (silent || controller == nullptr || controller->mActiveContribution < kMixerCountedContribution)
        {
            mInactiveValues.PushFront(info);
            continue;
        }
        InsertActiveSorted(info);
        if (value->mFlags.Test(eAnimValue_Additive) || controller->mAdditiveMix < 1.0f)
        {
            lowest = controller->mPriority < lowest ? controller->mPriority : lowest;
            anyAdditive = true;
        }
    }
    mMinAdditivePriority = lowest;
    if (anyAdditive)
        mFlags.Set(eMixer_HasAdditive);
    else
        mFlags.Clear(eMixer_HasAdditive);
    if (mActiveValues.mCount == 0)
        mFlags.Set(eMixer_NoActiveValues);
    else
        mFlags.Clear(eMixer_NoActiveValues);
}
