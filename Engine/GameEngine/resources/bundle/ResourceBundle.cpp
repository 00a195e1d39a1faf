#include "resources/bundle/ResourceBundle.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/bundle/ResourceConcreteLocation_Bundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "streams/DataStream.h"
#include "streams/DataStreamInfo.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace
{
// The save game's metadata property sets: their records are flagged as registered embedded data.
constexpr const char* kMetadataNames[] = {"metadata_save.prop", "metadata_slot.prop"};

// Smallest stored entry of the table: offset, size and the 16 name bytes.
constexpr uint32_t kMinEntryBytes = 8 + ResourceBundle::ResourceInfo::kNameBytes;
constexpr uint32_t kCopyPieceBytes = 64 * 1024;

struct BundleList
{
    ResourceBundle* mpFirst = nullptr;
    ResourceBundle* mpLast = nullptr;
    int32_t mCount = 0;
};
BundleList gBundles;

MetaClassDescription* BundleType()
{
    return GetMetaClassDescription<ResourceBundle>();
}

// The loaded nested bundle an entry's handle holds, or null.
ResourceBundle* LoadedNestedBundle(const ResourceBundle::ResourceInfo& entry)
{
    if (entry.mpType != BundleType())
        return nullptr;
    HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
    if (record == nullptr || !record->IsLoaded())
        return nullptr;
    return static_cast<ResourceBundle*>(record->GetObject());
}

// The data section of the stream's current level as a sub-stream (null when there is none).
Ptr<DataStream> ReadDataSection(MetaStream& stream)
{
    Ptr<DataStream> section;
    if (!stream.BeginAsyncSection())
        return section;
    if (stream.HasAsyncSection())
    {
        stream.SetPos(0);
        stream.ReadDataStream(section, stream.GetSize());
    }
    stream.EndAsyncSection();
    return section;
}

// Copies size bytes at offset of the source into the stream's current section.
bool CopyStreamBytes(MetaStream& stream, DataStream& source, uint64_t offset, uint64_t size)
{
    uint8_t piece[kCopyPieceBytes];
    for (uint64_t done = 0; done < size;)
    {
        const uint32_t want = size - done < kCopyPieceBytes ? static_cast<uint32_t>(size - done) : kCopyPieceBytes;
        DataStreamOp op;
        op.mpBuffer = piece;
        op.mSize = want;
        op.mOffset = offset + done;
        if (!source.Read(op) || op.mProcessed != want)
            return false;
        if (stream.WriteData(piece, want) != want)
            return false;
        done += want;
    }
    return true;
}
} // namespace

// --- Entries --------------------------------------------------------------------------------------

void ResourceBundle::ResourceInfo::SetNameText(const char* pText)
{
    std::memset(mName, 0, sizeof(mName));
    if (pText != nullptr)
        std::memcpy(mName, pText, strnlen(pText, kNameBytes - 1));
}

String ResourceBundle::ResourceInfo::GetNameText() const
{
    // A damaged file may fill all 16 bytes: the name never reads past them.
    return String(mName, strnlen(mName, kNameBytes));
}

// --- Life ----------------------------------------------------------------------------------------

ResourceBundle::ResourceBundle()
{
    Link();
}

ResourceBundle::ResourceBundle(const ResourceBundle& other)
    : mVersion(other.mVersion), mName(other.mName), mResourceInfo(other.mResourceInfo), mpDataStream(other.mpDataStream)
{
    // A copy is a detached bundle: no location, no record, and the entries' handles stay behind.
    for (ResourceInfo& entry : Entries())
        entry.mHandle.Clear();
    Link();
}

ResourceBundle::~ResourceBundle()
{
    CompletePendingTransfer();
    for (ResourceInfo& entry : Entries())
        ReleaseEntry(entry);
    Unlink();
}

void ResourceBundle::Link()
{
    mpPrev = gBundles.mpLast;
    if (gBundles.mpLast != nullptr)
        gBundles.mpLast->mpNext = this;
    else
        gBundles.mpFirst = this;
    gBundles.mpLast = this;
    ++gBundles.mCount;
}

void ResourceBundle::Unlink()
{
    (mpPrev != nullptr ? mpPrev->mpNext : gBundles.mpFirst) = mpNext;
    (mpNext != nullptr ? mpNext->mpPrev : gBundles.mpLast) = mpPrev;
    mpPrev = mpNext = nullptr;
    --gBundles.mCount;
}

int32_t ResourceBundle::GetBundleCount()
{
    return gBundles.mCount;
}

bool ResourceBundle::IsMetadataName(const Symbol& name)
{
    for (const char* text : kMetadataNames)
        if (name == Symbol(text))
            return true;
    return false;
}

size_t ResourceBundle::GetResourceInfoOffset()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return offsetof(ResourceBundle, mResourceInfo);
#pragma GCC diagnostic pop
}

// --- Table operations ----------------------------------------------------------------------------

ResourceBundle::ResourceInfo* ResourceBundle::FindEntry(const Symbol& name)
{
    for (ResourceInfo& entry : Entries())
        if (entry.mResNameSymbol == name)
            return &entry;
    return nullptr;
}

HandleBase ResourceBundle::GetHandle(ResourceInfo& entry)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (entry.mHandle.IsEmpty() && mpLocation && cache != nullptr)
    {
        entry.mHandle = cache->FindOrCreate(mpLocation->GetAddress().CreateChild(entry.mResNameSymbol), entry.mpType);
        HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
        if (record != nullptr && IsMetadataName(entry.mResNameSymbol))
            record->SetEmbeddedRegistered(true);
    }
    return entry.mHandle;
}

HandleBase ResourceBundle::FindResource(const Symbol& name)
{
    ResourceInfo* entry = FindEntry(name);
    return entry != nullptr ? GetHandle(*entry) : HandleBase();
}

HandleBase ResourceBundle::GetOrAddResource(const String& name, MetaClassDescription* pType)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!mpLocation || cache == nullptr || pType == nullptr)
        return HandleBase();
    const Symbol nameSymbol(name);
    if (ResourceInfo* existing = FindEntry(nameSymbol))
        return GetHandle(*existing);

    void* object = pType->New();
    if (object == nullptr)
        return HandleBase();
    ResourceInfo* added = mResourceInfo.AddDefault();
    if (added == nullptr)
    {
        pType->Delete(object);
        return HandleBase();
    }
    ResourceInfo& entry = *added;
    entry.mState = ResourceInfo::eState_Created;
    entry.mResNameSymbol = nameSymbol;
    entry.mpType = pType;
    entry.SetNameText(name.c_str());
    String nameText(name);
    PerformMetaOperation(object, pType, nullptr, eMetaOpId_SetObjectName, nullptr, &nameText);

    const ResourceAddress address = mpLocation->GetAddress().CreateChild(nameSymbol);
    entry.mHandle = cache->Find(address);
    if (entry.mHandle.IsEmpty())
    {
        entry.mHandle = cache->AddObject(address, object, pType);
    }
    else
    {
        HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
        if (record->GetObject() != nullptr)
            cache->UnloadHandle(entry.mHandle);
        record->MarkForLoad();
        record->SetObject(object);
    }
    if (HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo())
        record->SetNonPurgable(true);
    return entry.mHandle;
}

namespace
{
void FillFromHandle(ResourceBundle::ResourceInfo& entry, const HandleBase& handle)
{
    entry.mResNameSymbol = handle.GetObjectName();
    entry.mpType = handle.GetTypeDescription();
    Ptr<ResourceConcreteLocation> location = handle.GetLocation();
    if (location)
        entry.SetNameText(location->GetFileName(entry.mResNameSymbol).c_str());
    else
        entry.SetNameText(nullptr);
}
} // namespace

void ResourceBundle::AddResource(const HandleBase& handle)
{
    if (handle.IsEmpty())
        return;
    ResourceInfo* entry = FindEntry(handle.GetObjectName());
    if (entry != nullptr)
        ReleaseEntry(*entry);
    else
        entry = mResourceInfo.AddDefault();
    if (entry == nullptr)
        return;
    FillFromHandle(*entry, handle);
    entry->mState = ResourceInfo::eState_FromHandle;
    entry->mHandle = handle;
}

void ResourceBundle::MarkResourceCarriedOver(const HandleBase& handle)
{
    if (handle.IsEmpty())
        return;
    if (ResourceInfo* entry = FindEntry(handle.GetObjectName()))
    {
        entry->mState = ResourceInfo::eState_CarriedOver;
        return;
    }
    ResourceInfo* entry = mResourceInfo.AddDefault();
    if (entry == nullptr)
        return;
    FillFromHandle(*entry, handle);
    entry->mState = ResourceInfo::eState_CarriedOver;
}

void ResourceBundle::ReleaseEntry(ResourceInfo& entry)
{
    HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
    if (entry.mState != ResourceInfo::eState_FromHandle && record != nullptr && !entry.mHandle.IsEmpty())
    {
        if (entry.mState == ResourceInfo::eState_Created)
            record->SetNonPurgable(false);
        if (ResourceBundle* nested = LoadedNestedBundle(entry))
            nested->DropDataStreams();
        ObjCacheMgr* cache = ObjCacheMgr::Get();
        if (cache != nullptr && record->IsEvictable())
            cache->UnloadRecord(record);
    }
    entry = ResourceInfo();
}

void ResourceBundle::RemoveEntryAt(int32_t index)
{
    ReleaseEntry(mResourceInfo[index]);
    if (index + 1 != mResourceInfo.mSize)
        mResourceInfo[index] = std::move(mResourceInfo[mResourceInfo.mSize - 1]);
    mResourceInfo.RemoveLast();
}

bool ResourceBundle::RemoveResource(const Symbol& name)
{
    bool removed = false;
    for (int32_t i = 0; i < mResourceInfo.mSize;)
    {
        if (mResourceInfo[i].mResNameSymbol == name)
        {
            RemoveEntryAt(i);
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

int32_t ResourceBundle::RemoveResources(const Set<Symbol, std::less<Symbol>>& names)
{
    int32_t removed = 0;
    for (int32_t i = 0; i < mResourceInfo.mSize;)
    {
        if (names.find(mResourceInfo[i].mResNameSymbol) != names.end())
        {
            RemoveEntryAt(i);
            ++removed;
        }
        else
            ++i;
    }
    return removed;
}

Ptr<DataStream> ResourceBundle::OpenResourceStream(const Symbol& name, const ResourceAddress* pParent)
{
    ResourceInfo* entry = FindEntry(name);
    if (entry == nullptr || entry->mState != ResourceInfo::eState_Stored || !mpDataStream)
        return nullptr;
    const ResourceAddress* parent = ResourceAddress::Intern(pParent != nullptr ? *pParent : mpDataStream->GetAddress());
    const ResourceAddress address(ResourceAddress::eScheme_Bundle, name, parent);
    // A sub-stream of size 0 would reach to the end of the data: an empty entry is an empty stream.
    if (entry->mStreamSize == 0)
        return CreateBufferStream(address, nullptr, 0);
    DataStreamRange range;
    range.mAddress = address;
    range.mOffset = entry->mStreamOffset;
    range.mSize = entry->mStreamSize;
    return mpDataStream->GetSubStream(range);
}

String ResourceBundle::GetResourceName(const Symbol& name)
{
    ResourceInfo* entry = FindEntry(name);
    return entry != nullptr ? entry->GetNameText() : String();
}

void ResourceBundle::GetResourceNames(Set<Symbol, std::less<Symbol>>& out, MetaClassDescription* pType)
{
    for (const ResourceInfo& entry : Entries())
        if (pType == nullptr || entry.mpType == pType)
            out.insert(entry.mResNameSymbol);
}

// --- Data streams --------------------------------------------------------------------------------

void ResourceBundle::AttachDataStreams(MetaStream& stream, int32_t depth)
{
    if (!stream.BeginAsyncSection())
        return;
    if (!stream.HasAsyncSection())
    {
        stream.EndAsyncSection();
        return;
    }
    stream.SetPos(0);
    stream.ReadDataStream(mpDataStream, stream.GetSize());
    if (depth + 1 < kMaxNesting)
    {
        for (ResourceInfo& entry : Entries())
        {
            ResourceBundle* nested = LoadedNestedBundle(entry);
            if (nested == nullptr || nested == this)
                continue;
            stream.SetPos(entry.mStreamOffset);
            const int32_t levels = stream.mSubStreams.mSize;
            if (stream.BeginSubStream())
                nested->AttachDataStreams(stream, depth + 1);
            if (stream.mSubStreams.mSize > levels)
                stream.EndSubStream();
        }
    }
    stream.EndAsyncSection();
}

void ResourceBundle::DropDataStreams(int32_t depth)
{
    mpDataStream = nullptr;
    if (depth + 1 >= kMaxNesting)
        return;
    for (ResourceInfo& entry : Entries())
    {
        ResourceBundle* nested = LoadedNestedBundle(entry);
        if (nested != nullptr && nested != this)
            nested->DropDataStreams(depth + 1);
    }
}

// --- Stored form ---------------------------------------------------------------------------------

bool ResourceBundle::WriteBytes(MetaStream& stream, ResourceBundle& source, const ResourceInfo& entry)
{
    if (entry.mStreamSize == 0 || !source.mpDataStream)
        return true;
    return CopyStreamBytes(stream, *source.mpDataStream, entry.mStreamOffset, entry.mStreamSize);
}

void ResourceBundle::WriteCarriedOver(MetaStream& stream, ResourceInfo& entry)
{
    ResourceBundle* current = SaveBundleState::Get().GetCurrentBundle();
    if (current != nullptr)
    {
        if (ResourceInfo* stored = current->FindEntry(entry.mResNameSymbol))
            WriteBytes(stream, *current, *stored);
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (mpLocation && cache != nullptr)
    {
        entry.mHandle = cache->FindOrCreate(mpLocation->GetAddress().CreateChild(entry.mResNameSymbol), entry.mpType);
        entry.mState = ResourceInfo::eState_Stored;
    }
}

bool ResourceBundle::WriteEntries(MetaStream& stream)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    bool ok = true;
    for (ResourceInfo& entry : Entries())
    {
        const uint64_t start = stream.GetPos();
        if (entry.mState == ResourceInfo::eState_CarriedOver)
        {
            WriteCarriedOver(stream, entry);
        }
        else
        {
            HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
            void* object = record != nullptr && record->IsLoaded() ? record->GetObject() : nullptr;
            if (object == nullptr && entry.mState == ResourceInfo::eState_FromHandle)
                object = GetHandle(entry).GetObject();
            if (object != nullptr)
            {
                MetaClassDescription* type = entry.mHandle.GetTypeDescription();
                if (type == nullptr)
                    type = entry.mpType;
                if (!stream.BeginSubStream() || MetaSerializeObject(&stream, object, type) != eMetaOp_Succeed)
                    ok = false;
                stream.EndSubStream();
                if (mpLocation && cache != nullptr)
                {
                    if (entry.mState == ResourceInfo::eState_Created && record != nullptr)
                        record->SetNonPurgable(false);
                    if (entry.mState == ResourceInfo::eState_FromHandle)
                        entry.mHandle =
                            cache->FindOrCreate(mpLocation->GetAddress().CreateChild(entry.mResNameSymbol), type);
                    entry.mState = ResourceInfo::eState_Stored;
                }
            }
            else if (!WriteBytes(stream, *this, entry))
            {
                ok = false;
            }
        }
        const uint64_t end = stream.GetPos();
        entry.mStreamOffset = static_cast<uint32_t>(start);
        entry.mStreamSize = static_cast<uint32_t>(end - start);
    }
    return ok;
}

void ResourceBundle::WriteTable(MetaStream& stream)
{
    int32_t count = mResourceInfo.mSize;
    stream.SerializeInt32(&count);
    for (ResourceInfo& entry : Entries())
    {
        int32_t offset = static_cast<int32_t>(entry.mStreamOffset);
        int32_t size = static_cast<int32_t>(entry.mStreamSize);
        stream.SerializeInt32(&offset);
        stream.SerializeInt32(&size);
        stream.SerializeBytes(entry.mName, ResourceInfo::kNameBytes);
        stream.SerializeSymbol(&entry.mResNameSymbol);
        Symbol typeName = entry.mpType != nullptr ? entry.mpType->GetNameSymbol() : Symbol();
        stream.SerializeSymbol(&typeName);
    }
}

bool ResourceBundle::ReadTable(MetaStream& stream)
{
    int32_t count = -1;
    stream.SerializeInt32(&count);
    if (count < 0 || !stream.CountFits(count, kMinEntryBytes))
    {
        EngineLog(LogLevel::Report, "ResourceBundle", "entry count %d does not fit the bytes left", count);
        return false;
    }
    for (ResourceInfo& entry : Entries())
        ReleaseEntry(entry);
    mResourceInfo.ClearElements();
    if (!mResourceInfo.Resize(count))
        return false;
    for (ResourceInfo& entry : Entries())
    {
        int32_t offset = 0;
        int32_t size = 0;
        stream.SerializeInt32(&offset);
        stream.SerializeInt32(&size);
        stream.SerializeBytes(entry.mName, ResourceInfo::kNameBytes);
        stream.SerializeSymbol(&entry.mResNameSymbol);
        Symbol typeName;
        stream.SerializeSymbol(&typeName);
        entry.mStreamOffset = static_cast<uint32_t>(offset);
        entry.mStreamSize = static_cast<uint32_t>(size);
        entry.mpType = typeName.IsEmpty() ? nullptr : FindMetaClassDescription(typeName);
        entry.mState = ResourceInfo::eState_Stored;
    }
    return true;
}

int32_t ResourceBundle::Serialize(MetaStream& stream)
{
    MetaClassDescription* type = BundleType();
    if (stream.IsWrite())
    {
        mVersion = 1;
        if (!stream.BeginAsyncSection())
            return eMetaOp_Fail;
        const bool written = WriteEntries(stream);
        stream.EndAsyncSection();
        if (!written)
            return eMetaOp_Fail;
    }
    // Files written before the explicit entry table hold the entries as stored members.
    LegacyReadState legacy;
    legacy.mpBundle = this;
    stream.PushMemberHandler(&LegacyMemberHandler, &legacy);
    const int32_t members = MetaOperation_SerializeDefault(this, type, nullptr, &stream);
    stream.PopMemberHandler();
    if (legacy.mbFailed)
        return eMetaOp_Fail;
    if (members != eMetaOp_Succeed)
        return members;
    if (mVersion >= 1)
    {
        if (stream.IsWrite())
            WriteTable(stream);
        else if (!ReadTable(stream))
            return eMetaOp_Fail;
    }
    if (stream.IsRead())
    {
        // Bundles are read whole: one read of the data here, and entries are served from memory
        // instead of one small file read each. A data section too large for that stays on disk.
        mpDataStream = ReadDataSection(stream);
        if (mpDataStream && mpDataStream->GetSize() <= kMaxInMemoryData)
        {
            if (Ptr<DataStream> inMemory = LoadStreamIntoMemory(mpDataStream))
                mpDataStream = inMemory;
        }
        // Every stored entry must lie inside the data section.
        const uint64_t dataSize = mpDataStream ? mpDataStream->GetSize() : 0;
        for (const ResourceInfo& entry : Entries())
        {
            if (static_cast<uint64_t>(entry.mStreamOffset) + entry.mStreamSize > dataSize)
            {
                EngineLog(LogLevel::Report, "ResourceBundle", "entry outside the data section");
                return eMetaOp_Fail;
            }
        }
    }
    return eMetaOp_Succeed;
}

// --- Attaching -----------------------------------------------------------------------------------

int32_t ResourceBundle::OnAttached(HandleObjectInfo* pRecord)
{
    const int32_t base = RegisterEmbeddedResources(this, BundleType(), nullptr, pRecord);
    if (base != eMetaOp_Succeed)
        return base;
    pRecord->SetEmbeddedRegistered(true);
    mpRecord = pRecord;

    Symbol locationName;
    Ptr<ResourceConcreteLocation> home = pRecord->GetLocation();
    if (home)
    {
        // A bundle made in memory for a file that does not exist yet keeps the name it was given.
        const String fileName = home->GetFileName(pRecord->GetName());
        if (!fileName.empty() || Symbol(mName) != pRecord->GetName())
            mName = fileName;
        locationName = home->mName;
    }
    else
    {
        mName = String(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)));
        locationName = Symbol("<Cache>/");
    }
    locationName.Concat(mName.c_str());
    locationName.Concat("/");

    Ptr<ResourceConcreteLocation> location = ResourceLocationFind(locationName);
    // The bundle's own address: in its location, or its name in the cache when it has none.
    const ResourceAddress bundleAddress = pRecord->GetAddress();
    if (!location)
    {
        location = Ptr<ResourceConcreteLocation>(new ResourceConcreteLocation_Bundle(locationName, bundleAddress));
    }
    mpLocation = location;
    for (ResourceInfo& entry : Entries())
        entry.mState = ResourceInfo::eState_Stored;
    return eMetaOp_Succeed;
}
