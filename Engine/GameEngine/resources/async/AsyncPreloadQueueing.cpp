// The preload packages' entry into the queue: resources with times on the package's clock; sound
// data and sound events go to the sound system instead.

#include "resources/AsyncLoadQueue.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/math/SaturatingConvert.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/async/AsyncLoadHooks.h"

namespace
{
bool IsTypeNamed(const MetaClassDescription* pType, const Symbol& name)
{
    return pType != nullptr && Symbol(pType->mHash) == name;
}

Symbol LocationNameOf(const ResourceAddress& address)
{
    Ptr<ResourceConcreteLocation> location;
    if (address.GetScheme() == ResourceAddress::eScheme_Locator)
        location = ResourceFindLocation(address.GetResourceName());
    else if (const ResourceAddress* parent = address.GetConcreteLocation())
        location = ResourceConcreteLocationFindByAddress(*parent);
    return location ? location->mName : Symbol();
}

// Sound data and sound events are preloaded by the sound system; other types that never load
// asynchronously are ignored.
void QueueSoundPreload(const ResourceAddress& address, MetaClassDescription* pType, float timeOffset,
                       float deadlineOffset, int32_t batchCount, bool skipSound, bool soundOption)
{
    static const Symbol kSoundData("SoundData");
    static const Symbol kSoundEventData("SoundEventData");
    if (skipSound)
        return;
    const ObjCacheMgr* cache = ObjCacheMgr::Get();
    const float cacheTime = cache != nullptr ? cache->GetPublishedCacheTime() : 0.0f;
    const int32_t batch = SaturatingFloatToInt32(
        static_cast<double>(HandleObjectInfo::smCurrentPreloadBatch.load(std::memory_order_relaxed)) + batchCount);
    const float time = cacheTime + timeOffset;
    const float deadline = deadlineOffset == -1.0f ? -1.0f : cacheTime + deadlineOffset;
    const AsyncLoadHooks& hooks = GetAsyncLoadHooks();
    if (IsTypeNamed(pType, kSoundData) && hooks.sound.mQueueSoundDataForPreload != nullptr)
        hooks.sound.mQueueSoundDataForPreload(batch, address.GetResourceName(), LocationNameOf(address), time, deadline,
                                              soundOption);
    else if (IsTypeNamed(pType, kSoundEventData) && hooks.sound.mQueueSoundEventDataForPreload != nullptr)
        hooks.sound.mQueueSoundEventDataForPreload(batch, address.GetResourceName(), time, deadline, soundOption);
}
} // namespace

bool AsyncLoadQueue::QueuePreloadResource(AsyncPreloadList& list, const ResourceAddress& address,
                                          MetaClassDescription* pType, int32_t priority, float timeOffset,
                                          float deadlineOffset, int32_t batchCount, bool skipSound, bool soundOption)
{
    if (pType == nullptr || (pType->mFlags & MetaClassDescription::eFlag_NoAsyncPreload) != 0)
    {
        QueueSoundPreload(address, pType, timeOffset, deadlineOffset, batchCount, skipSound, soundOption);
        return false;
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return false;
    HandleBase handle = cache->FindOrCreate(address, pType);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
        return false;
    list.mHandles.push_back(handle);
    const float time = list.mTimeBase + timeOffset;
    const float deadline = deadlineOffset == -1.0f ? 0.0f : list.mTimeBase + deadlineOffset;
    if (QueueAsyncLoad(this, nullptr, record, priority, time, deadline, batchCount, list.mClockId))
        return true;
    if (record->GetObject() != nullptr)
    {
        record->TouchFrame();
        record->NoteRequest(batchCount, time, deadline, 0);
    }
    return false;
}
