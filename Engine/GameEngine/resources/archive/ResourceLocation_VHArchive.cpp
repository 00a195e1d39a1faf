#include "resources/archive/ResourceLocation_VHArchive.h"

#include "address/RootNameCache.h"
#include "core/thread/ScopedLock.h"
#include "resources/archive/VHArchive2.h"
#include "streams/DataStream.h"

// The archive locations in creation order.
struct ArchiveLocationList
{
    CriticalSection mLock;
    ResourceLocation_VHArchive* mpFirst = nullptr;
    ResourceLocation_VHArchive* mpLast = nullptr;
    uint32_t mCount = 0;

    static ArchiveLocationList& Get()
    {
        // Never destroyed: locations may outlive static destruction.
        static ArchiveLocationList* sList = new ArchiveLocationList();
        return *sList;
    }

    void Append(ResourceLocation_VHArchive* location)
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        location->mpPrevArchive = mpLast;
        (mpLast != nullptr ? mpLast->mpNextArchive : mpFirst) = location;
        mpLast = location;
        ++mCount;
    }

    void Unlink(ResourceLocation_VHArchive* location)
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        (location->mpPrevArchive != nullptr ? location->mpPrevArchive->mpNextArchive : mpFirst) =
            location->mpNextArchive;
        (location->mpNextArchive != nullptr ? location->mpNextArchive->mpPrevArchive : mpLast) =
            location->mpPrevArchive;
        location->mpPrevArchive = location->mpNextArchive = nullptr;
        --mCount;
    }
};

ResourceLocation_VHArchive::ResourceLocation_VHArchive(Symbol name, const String& archiveName)
    : ResourceConcreteLocation(name, 1), mArchiveName(archiveName)
{
    ArchiveLocationList::Get().Append(this);
}

ResourceLocation_VHArchive::~ResourceLocation_VHArchive()
{
    ArchiveLocationList::Get().Unlink(this);
    if (mbCachingRequested && mpArchive)
        mpArchive->StopCaching();
}

void ResourceLocation_VHArchive::ForEach(const std::function<bool(ResourceLocation_VHArchive&)>& visit)
{
    ArchiveLocationList& list = ArchiveLocationList::Get();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    for (ResourceLocation_VHArchive* location = list.mpFirst; location != nullptr; location = location->mpNextArchive)
        if (!visit(*location))
            return;
}

uint32_t ResourceLocation_VHArchive::GetCount()
{
    ArchiveLocationList& list = ArchiveLocationList::Get();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    return list.mCount;
}

VHArchive2* ResourceLocation_VHArchive::SetArchive(std::unique_ptr<VHArchive2> reader)
{
    mpArchive = std::move(reader);
    NoteResourceNamesChanged();
    return mpArchive.get();
}

int32_t ResourceLocation_VHArchive::GetCacheMode()
{
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    return mCacheMode;
}

bool ResourceLocation_VHArchive::IsCachingRequested()
{
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    return mbCachingRequested;
}

void ResourceLocation_VHArchive::Enable()
{
    ResourceConcreteLocation::Enable();
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    mbEnabled = true;
    if (!mpArchive)
        return;
    mpArchive->LoadArchiveTable();
    if (!mbCachingRequested && mCacheMode != kCacheNone)
    {
        mpArchive->StartCaching(mCacheMode);
        mbCachingRequested = true;
    }
}

void ResourceLocation_VHArchive::Disable()
{
    ResourceConcreteLocation::Disable();
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    mbEnabled = false;
    if (!mpArchive)
        return;
    if (mbCachingRequested)
    {
        mbCachingRequested = false;
        mpArchive->StopCaching();
    }
    mpArchive->UnloadTable();
}

bool ResourceLocation_VHArchive::IsEnabled()
{
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    return mbEnabled;
}

bool ResourceLocation_VHArchive::GetResourceNames(ResourceNameSet& out, const String* pattern)
{
    return mpArchive ? mpArchive->GetNames(out, pattern) : true;
}

bool ResourceLocation_VHArchive::GetResourceFileNames(ResourceFileNameSet& out, const String* pattern)
{
    return mpArchive && mpArchive->ListArchiveNames(nullptr, &out, pattern);
}

ResourceAddress ResourceLocation_VHArchive::GetAddress()
{
    return mpArchive ? mpArchive->GetLocationAddress() : ResourceAddress();
}

bool ResourceLocation_VHArchive::HasResource(const Symbol& name)
{
    return mpArchive && mpArchive->HasEntry(name);
}

int ResourceLocation_VHArchive::GetAccess(const Symbol& name)
{
    return HasResource(name) ? kAccessRead : kAccessNone;
}

bool ResourceLocation_VHArchive::SetAccess(const Symbol&, int)
{
    return false;
}

bool ResourceLocation_VHArchive::PrepareWrite(const Symbol&)
{
    return false;
}

bool ResourceLocation_VHArchive::GetInfo(const Symbol& name, ResourceLocationInfo& info)
{
    return mpArchive && mpArchive->GetEntryInfo(name, info);
}

String ResourceLocation_VHArchive::GetFileName(const Symbol& name)
{
    return mpArchive ? mpArchive->GetEntryName(name) : String();
}

Ptr<DataStream> ResourceLocation_VHArchive::Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition)
{
    if (WantsWrite(mode) || !mpArchive)
        return nullptr;
    return mpArchive->OpenEntry(name);
}

bool ResourceLocation_VHArchive::Delete(const Symbol&)
{
    return false;
}

bool ResourceLocation_VHArchive::Rename(const Symbol&, const String&)
{
    return false;
}

void ResourceLocation_VHArchive::SetCacheMode(int mode)
{
    mStateLock.Enter();
    ScopedLock guard(&mStateLock);
    if (!mpArchive)
    {
        mCacheMode = mode;
        return;
    }
    if (!mbCachingRequested)
    {
        mCacheMode = mode;
        if (mode != kCacheNone)
        {
            mpArchive->StartCaching(mode);
            mbCachingRequested = true;
        }
    }
    else if (mCacheMode == kCacheDiskPaused && mode == kCacheDisk)
    {
        mCacheMode = kCacheDisk;
        mpArchive->ResumeCaching();
    }
    else if (mode == kCacheNone)
    {
        mCacheMode = kCacheNone;
        mpArchive->StopCaching();
        mbCachingRequested = false;
    }
}

bool ResourceLocation_VHArchive::IsCachePending()
{
    return IsCachingRequested() && mpArchive && mpArchive->IsCachingPending();
}

Ptr<DataStream> ResourceLocation_VHArchive::Create(const String&, ResourceOpenMode)
{
    return nullptr;
}
