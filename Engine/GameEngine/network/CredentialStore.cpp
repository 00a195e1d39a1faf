#include "network/CredentialStore.h"
#include "network/CredentialSetValues.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaClassDescription.h"
#include "network/ServiceHeaders.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"

#include "os/Path.h"

#include <sys/stat.h>

#include <memory>
#include <new>

namespace
{

CredentialStore* gStore = nullptr;

// The largest credential file copied aside when it cannot be read.
constexpr uint64_t kMaxKeptBytes = 16u * 1024u * 1024u;

// Keeps the bytes of an unreadable credential file beside it, so that the empty set that
// replaces it does not lose them for good. Best effort: the replacement goes ahead regardless.
void KeepUnreadableFile(const Ptr<ResourceConcreteLocation>& location)
{
    Ptr<DataStream> source =
        location->Open(Symbol(CredentialStore::kFileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!source)
        return;
    const uint64_t size = source->GetSize();
    if (size > kMaxKeptBytes)
        return;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer)
        return;
    DataStreamOp read;
    read.mpBuffer = buffer.get();
    read.mSize = static_cast<uint32_t>(size);
    read.mOffset = 0;
    if (size != 0 && (!source->Read(read) || read.mProcessed != read.mSize))
        return;
    source = nullptr;
    Ptr<DataStream> target =
        location->CreateResource(String(CredentialStore::kUnreadableFileName), ResourceOpenMode::Write);
    if (!target)
        return;
    DataStreamOp write;
    write.mpBuffer = buffer.get();
    write.mSize = static_cast<uint32_t>(size);
    write.mOffset = 0;
    if (size != 0 && (!target->Write(write) || write.mProcessed != write.mSize))
        EngineLog(LogLevel::Report, "Credentials", "the unreadable credential file could not be kept aside");
}

// Only the user may read the credential file. Later saves replace the file whole, keeping the mode
// of the file they replace; setting it after each save also mends a file left readable by others.
void RestrictToOwner(const Ptr<ResourceConcreteLocation>& location)
{
    auto* folder = dynamic_cast<ResourceConcreteLocation_Directory*>(location.Get());
    if (folder == nullptr || !folder->GetDirectory())
        return;
    const String name = folder->GetFileName(Symbol(CredentialStore::kFileName));
    if (name.empty())
        return;
    const String path = folder->GetDirectory()->mPath + name;
    const std::string native =
        os::ResolvePathCaseInsensitive(os::NativePathFromWindows(std::string(path.c_str(), path.length())));
    if (::chmod(native.c_str(), S_IRUSR | S_IWUSR) != 0)
        EngineLog(LogLevel::Report, "Credentials", "%s could not be restricted to its owner",
                  CredentialStore::kFileName);
}

} // namespace

// --- The store -------------------------------------------------------------------------------------

CredentialStore* GetCredentialStore()
{
    return gStore;
}

void CredentialStore::Create()
{
    if (gStore == nullptr)
        gStore = new (std::nothrow) CredentialStore();
}

void CredentialStore::Destroy()
{
    ClearServiceHeaderCache();
    if (gStore == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(gStore->mLock);
        gStore->mpCredentials = nullptr;
        gStore->mpLocation = nullptr;
        HandleBase record(gStore->mhCredentials);
        gStore->mhCredentials.Clear();
        // The set belongs to the store alone; the next life reads the file again.
        if (ObjCacheMgr* cache = ObjCacheMgr::Get(); cache != nullptr && !record.IsEmpty())
            cache->ReleaseHandleObject(record);
    }
    delete gStore;
    gStore = nullptr;
}

PropertySet* CredentialStore::Load()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return LoadLocked();
}

PropertySet* CredentialStore::LoadLocked()
{
    if (mpCredentials != nullptr)
        return mpCredentials;
    if (!IsMainThread())
        return nullptr;
    Ptr<ResourceConcreteLocation> location = ResourceLocationFind(Symbol(kLocationName));
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!location || cache == nullptr)
        return nullptr;
    const Symbol name(kFileName);
    bool save = false;
    PropertySet loaded;
    if (location->HasResource(name))
    {
        if (!ReadPrefsFile(location, String(kFileName), loaded))
        {
            // The file is no property set: keep its bytes aside, then an empty set takes its place.
            EngineLog(LogLevel::Report, "Credentials", "%s could not be read; it is replaced by an empty set",
                      kFileName);
            KeepUnreadableFile(location);
            loaded = PropertySet();
            save = true;
        }
    }
    else
    {
        Ptr<DataStream> stream = location->CreateResource(String(kFileName), ResourceOpenMode::Write);
        if (!stream)
            return nullptr;
        save = true;
    }

    // The set lives in the object cache, resident while the store holds its lock count. A record
    // left by an earlier life is dropped first: this life's set is the file's.
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    const ResourceAddress address(name, ResourceAddress::eScheme_VHCache);
    HandleBase earlier = cache->Find(address);
    if (!earlier.IsEmpty())
        cache->ReleaseHandleObject(earlier);
    auto* set = static_cast<PropertySet*>(type->New());
    if (set == nullptr)
        return nullptr;
    *set = loaded;
    HandleBase handle = cache->AddObject(address, set, type);
    if (handle.GetHandleObjectInfo() == nullptr)
        return nullptr;
    handle.GetHandleObjectInfo()->SetNonPurgable(true);
    mhCredentials = Handle<PropertySet>(handle.GetHandleObjectInfo());
    mpLocation = location;
    mpCredentials = static_cast<PropertySet*>(handle.GetHandleObjectInfo()->GetObject());
    if (save)
        SaveLocked();
    return mpCredentials;
}

bool CredentialStore::SaveLocked()
{
    if (mpCredentials == nullptr || !mpLocation)
        return false;
    if (!WritePrefsFile(mpLocation, String(kFileName), *mpCredentials))
        return false;
    RestrictToOwner(mpLocation);
    return true;
}

void CredentialStore::AddCredential(const String& service, const Map<String, String>& data, bool upload,
                                    CredentialUploadCallback callback, void* userData)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (LoadLocked() == nullptr)
            return;
        AddCredentialLocked(service, data);
    }
    if (upload)
        UploadCredentials(callback, userData);
}

void CredentialStore::AddCredentialLocked(const String& service, const Map<String, String>& data)
{
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    PropertySet& entry = credentials[service];
    if (!data.empty())
        StoreCredentialValue(entry, "data", data);
    StoreCredentialValue(*mpCredentials, "credentials", credentials);
    SaveLocked();
}

void CredentialStore::UpdateCredential(const String& service, const Map<String, String>& changes)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return;
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    PropertySet& entry = credentials[service];
    Map<String, String> data;
    if (const Map<String, String>* stored = CredentialValue<Map<String, String>>(entry, "data"))
        data = *stored;
    for (const auto& [field, value] : changes)
        data[field] = value;
    StoreCredentialValue(entry, "data", data);
    StoreCredentialValue(*mpCredentials, "credentials", credentials);
    SaveLocked();
}

bool CredentialStore::Write()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return SaveLocked();
}

void CredentialStore::GetCredentialList(Set<String>& services)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return;
    if (const CredentialMap* stored = CredentialValue<CredentialMap>(*mpCredentials, "credentials"))
        for (const auto& entry : *stored)
            services.insert(entry.first);
}

void CredentialStore::GetCredential(const String& service, Map<String, String>& data, String& error)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return;
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    auto it = credentials.find(service);
    if (it == credentials.end())
    {
        error = "Missing";
        return;
    }
    if (const Map<String, String>* stored = CredentialValue<Map<String, String>>(it->second, "data"))
        for (const auto& [field, value] : *stored)
            data[field] = value;
}

void CredentialStore::ClearCredential(const String& service)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return;
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    auto it = credentials.find(service);
    if (it == credentials.end())
        return;
    credentials.erase(it);
    StoreCredentialValue(*mpCredentials, "credentials", credentials);
    SaveLocked();
}

void CredentialStore::SetAccountURLToken(const String& token)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return;
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    StoreCredentialValue(credentials[String(kAccountService)], "url_token", token);
    StoreCredentialValue(*mpCredentials, "credentials", credentials);
    SaveLocked();
}

String CredentialStore::GetAccountURLToken()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (LoadLocked() == nullptr)
        return String();
    CredentialMap credentials = CopyCredentials(*mpCredentials);
    if (const String* token = CredentialValue<String>(credentials[String(kAccountService)], "url_token"))
        return *token;
    return String();
}
