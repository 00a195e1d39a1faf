#include "sound/SoundEventResources.h"

#include "address/ResourceAddress.h"
#include "meta/MetaClassDescription.h"
#include "resources/ObjCacheMgr.h"

namespace
{
// Both names of a made object are the requested name.
void NameSoundEventResource(SoundEventData& event, Symbol name)
{
    event.mEventName = name;
    event.mEvent = name;
}

void NameSoundEventResource(SoundEventSnapshotData& snapshot, Symbol name)
{
    snapshot.mSnapshotName = name;
    snapshot.mSnapshot = name;
}

template <class T>
Handle<T> FindOrCreateSoundEventResource(Symbol name)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return Handle<T>();
    const ResourceAddress address(name);
    HandleBase found = cache->Find(address);
    if (!found.IsEmpty())
        return Handle<T>(found.GetHandleObjectInfo());
    MetaClassDescription* type = GetMetaClassDescription<T>();
    auto* object = static_cast<T*>(type->mpVTable->mpNew());
    if (object == nullptr)
        return Handle<T>();
    NameSoundEventResource(*object, name);
    HandleBase added = cache->AddObject(address, object, type);
    HandleObjectInfo* record = added.GetHandleObjectInfo();
    if (added.IsEmpty())
    {
        type->mpVTable->mpDelete(object);
        return Handle<T>();
    }
    record->SetNonPurgable(true);
    return Handle<T>(record);
}
} // namespace

Handle<SoundEventData> FindOrCreateSoundEventData(Symbol eventGuid)
{
    return FindOrCreateSoundEventResource<SoundEventData>(eventGuid);
}

Handle<SoundEventSnapshotData> FindOrCreateSoundEventSnapshotData(Symbol snapshotGuid)
{
    return FindOrCreateSoundEventResource<SoundEventSnapshotData>(snapshotGuid);
}
