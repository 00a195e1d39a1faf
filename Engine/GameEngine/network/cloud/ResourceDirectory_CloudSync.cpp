#include "network/cloud/ResourceDirectory_CloudSync.h"

#include "containers/Set.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "streams/DataStream.h"

#include <atomic>
#include <new>

namespace
{

std::atomic<ResourceDirectory_CloudSync::LocationResolver> gCloudLocationResolver{nullptr};

// No such folder exists: the text only tells the directories apart.
String CloudDirectoryPathText(const Ptr<ResourceDirectory>& underlying, const String& locationName)
{
    String path = underlying ? underlying->mPath : String();
    path += locationName;
    path += kCloudManifestExtension;
    path += "/";
    return path;
}

} // namespace

void PtrModifyRefCount(ResourceDirectory_CloudSync* directory, int delta)
{
    directory->ModifyRefCount(delta);
}

void ResourceDirectory_CloudSync::SetLocationResolver(LocationResolver resolver)
{
    gCloudLocationResolver.store(resolver);
}

ResourceDirectory_CloudSync::ResourceDirectory_CloudSync(const Ptr<ResourceDirectory>& underlying,
                                                         const String& locationName)
    : ResourceDirectory(CloudDirectoryPathText(underlying, locationName)), mUnderlying(underlying),
      mLocationName(locationName)
{
    SetOrigin(Origin::CloudSynced);
}

Ptr<ResourceDirectory_CloudSync> ResourceDirectory_CloudSync::Make(const Ptr<ResourceDirectory>& underlying,
                                                                   const String& locationName)
{
    Ptr<ResourceDirectory_CloudSync> directory(new (std::nothrow)
                                                   ResourceDirectory_CloudSync(underlying, locationName));
    if (directory)
        Register(Ptr<ResourceDirectory>(directory.Get()));
    return directory;
}

ResourceDirectory_CloudSync::~ResourceDirectory_CloudSync()
{
    mUnderlying = nullptr;
}

void ResourceDirectory_CloudSync::ResolveLocation()
{
    if (mpLocation != nullptr)
        return;
    const LocationResolver resolver = gCloudLocationResolver.load();
    if (resolver != nullptr)
        mpLocation = resolver(mLocationName);
}

void ResourceDirectory_CloudSync::Detach()
{
    mUnderlying = nullptr;
}

bool ResourceDirectory_CloudSync::GetResourceNames(ResourceFileNameSet& out, const String* pattern)
{
    ResolveLocation();
    if (!mUnderlying || mpLocation == nullptr)
        return false;
    for (const auto& [name, file] : mpLocation->mFiles)
    {
        if (file.mState == eCloudFileAction_Delete)
            continue;
        if (pattern != nullptr && !pattern->MatchesWildcardOf(name.c_str()))
            continue;
        out.insert(name);
    }
    return true;
}

bool ResourceDirectory_CloudSync::ListSubdirectories(ResourceFileNameSet&, const String*)
{
    return true;
}

bool ResourceDirectory_CloudSync::Exists(const Symbol& name, bool)
{
    return Passes(name);
}

bool ResourceDirectory_CloudSync::Passes(const Symbol& name)
{
    ResolveLocation();
    if (!mUnderlying || mpLocation == nullptr)
        return false;
    const String stored = mUnderlying->GetPath(name);
    if (stored.empty())
        return false;
    const auto found = mpLocation->mFiles.find(stored);
    return found != mpLocation->mFiles.end() && found->second.mState != eCloudFileAction_Delete;
}

int ResourceDirectory_CloudSync::GetAccess(const Symbol& name)
{
    return Passes(name) ? 1 : 0;
}

bool ResourceDirectory_CloudSync::SetAccess(const Symbol&, int)
{
    return false;
}

bool ResourceDirectory_CloudSync::GetInfo(const Symbol& name, ResourceLocationInfo& info)
{
    return Passes(name) && mUnderlying->GetInfo(name, info);
}

String ResourceDirectory_CloudSync::GetPath(const Symbol& name)
{
    return Passes(name) ? mUnderlying->GetPath(name) : String();
}

bool ResourceDirectory_CloudSync::Delete(const Symbol&)
{
    return false;
}

bool ResourceDirectory_CloudSync::Rename(const Symbol&, const String&)
{
    return false;
}

Ptr<DataStream> ResourceDirectory_CloudSync::CreateResource(const String&, ResourceOpenMode)
{
    return nullptr;
}

Ptr<DataStream> ResourceDirectory_CloudSync::Open(const Symbol& name, ResourceOpenMode mode,
                                                  ResourceDisposition disposition)
{
    if (mode != ResourceOpenMode::Read || disposition != ResourceDisposition::OpenExisting || !Passes(name))
        return nullptr;
    return mUnderlying->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
}
