#include "animation/AnimOrChore.h"

#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{

void ModifyRecordLock(const HandleBase& handle, int32_t delta)
{
    if (!handle.IsEmpty())
        handle.GetHandleObjectInfo()->ModifyLockCount(delta);
}

} // namespace

AnimOrChore::AnimOrChore(const AnimOrChore& other) : mhAnim(other.mhAnim), mhChore(other.mhChore)
{
    if (other.mbLocked)
        Lock();
}

AnimOrChore& AnimOrChore::operator=(const AnimOrChore& other)
{
    if (this == &other)
        return *this;
    Unlock();
    mhAnim = other.mhAnim;
    mhChore = other.mhChore;
    if (other.mbLocked)
        Lock();
    return *this;
}

void AnimOrChore::Unlock()
{
    if (!mbLocked)
        return;
    ModifyRecordLock(mhAnim, -1);
    ModifyRecordLock(mhChore, -1);
    mbLocked = false;
}

void AnimOrChore::Clear()
{
    Unlock();
    mhAnim.Clear();
    mhChore.Clear();
}

void AnimOrChore::Lock()
{
    if (mbLocked)
        return;
    ModifyRecordLock(mhAnim, 1);
    ModifyRecordLock(mhChore, 1);
    mbLocked = true;
}

void AnimOrChore::SetAnimation(const Handle<Animation>& hAnimation)
{
    const Handle<Animation> kept(hAnimation); // the argument may be our own member
    Clear();
    mhAnim = kept;
}

void AnimOrChore::SetChore(const Handle<Chore>& hChore)
{
    const Handle<Chore> kept(hChore);
    Clear();
    mhChore = kept;
}

void AnimOrChore::SetFromAddress(const ResourceAddress& address, MetaClassDescription* pType)
{
    Clear();
    if (pType == nullptr)
        return;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return;
    const HandleBase handle = cache->FindOrCreate(address, pType);
    if (handle.IsEmpty())
        return;
    if (pType == ::GetMetaClassDescription<Chore>())
        mhChore = Handle<Chore>(handle.GetHandleObjectInfo());
    else if (pType == ::GetMetaClassDescription<Animation>())
        mhAnim = Handle<Animation>(handle.GetHandleObjectInfo());
}

void AnimOrChore::SetFromAddressString(const ResourceAddressString& address)
{
    const String extension = address.GetResourceName().Extension();
    SetFromAddress(ResourceAddress(address), FindMetaClassDescriptionByExtension(extension.c_str()));
}

float AnimOrChore::GetLength() const
{
    if (const Animation* animation = mhAnim.GetObject())
        return animation->mLength;
    if (const Chore* chore = mhChore.GetObject())
        return chore->mLength;
    return 0.0f;
}

Symbol AnimOrChore::GetName() const
{
    const Symbol animation = mhAnim.GetObjectName();
    return animation.IsEmpty() ? mhChore.GetObjectName() : animation;
}

ResourceAddress AnimOrChore::GetResourceAddress() const
{
    if (!mhAnim.GetObjectName().IsEmpty())
        return mhAnim.GetResourceAddress();
    if (!mhChore.GetObjectName().IsEmpty())
        return mhChore.GetResourceAddress();
    return ResourceAddress();
}

void* AnimOrChore::GetObject() const
{
    if (void* animation = mhAnim.GetObject())
        return animation;
    return mhChore.GetObject();
}

MetaClassDescription* AnimOrChore::GetTypeDescription() const
{
    return mhAnim.GetObject() != nullptr ? ::GetMetaClassDescription<Animation>() : ::GetMetaClassDescription<Chore>();
}

HandleBase AnimOrChore::GetHandle() const
{
    return mhAnim.GetObject() != nullptr ? HandleBase(mhAnim) : HandleBase(mhChore);
}

bool AnimOrChore::HasObject() const
{
    return GetObject() != nullptr;
}

bool AnimOrChore::IsChore() const
{
    return GetObject() == nullptr;
}

const HandleBase& AnimOrChore::PreloadCandidate() const
{
    HandleObjectInfo* record = mhAnim.GetHandleObjectInfo();
    if (record != nullptr)
    {
        if (record->GetObject() != nullptr || record->IsLoaded() || (!mhAnim.HasLoadFailed() && record->Exists()))
            return mhAnim;
    }
    return mhChore;
}

bool AnimOrChore::CanLoad(float priority) const
{
    const HandleBase& candidate = PreloadCandidate();
    if (candidate.IsEmpty())
        return false;
    candidate.GetHandleObjectInfo()->Preload(priority);
    return true;
}
