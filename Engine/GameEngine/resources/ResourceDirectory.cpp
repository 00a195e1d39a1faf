#include "resources/ResourceDirectory.h"

#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "resources/DataStreamDeferred.h"
#include "resources/ResourceDirectory_Win.h"
#include "streams/DataStream.h"

#include <vector>

namespace
{
// Every registered directory, in registration order. Not locked: registering and finding run on
// one thread at a time.
std::vector<Ptr<ResourceDirectory>>& Registry()
{
    static std::vector<Ptr<ResourceDirectory>>* sRegistry = new std::vector<Ptr<ResourceDirectory>>();
    return *sRegistry;
}
} // namespace

ResourceDirectory::ResourceDirectory(const String& path) : mPath(path), mAddress(path, ResourceAddress::eScheme_File) {}

ResourceDirectory::~ResourceDirectory() = default;

int32_t ResourceDirectory::ModifyRefCount(int32_t delta)
{
    const int32_t count = mRefCount.fetch_add(delta) + delta;
    if (count == 0)
        delete this;
    return count;
}

void PtrModifyRefCount(ResourceDirectory* directory, int delta)
{
    directory->ModifyRefCount(delta);
}

bool ResourceDirectory::DeleteAll()
{
    ResourceFileNameSet names;
    GetResourceNames(names, nullptr);
    bool all = true;
    for (const String& name : names)
        all &= Delete(Symbol(name));
    return all;
}

bool ResourceDirectory::GetResourceSymbols(ResourceNameSet& out, const String* pattern)
{
    ResourceFileNameSet names;
    const bool listed = GetResourceNames(names, pattern);
    if (listed)
        for (const String& name : names)
            out.insert(Symbol(name));
    return listed;
}

void ResourceDirectory::GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes)
{
    for (const String& name : names)
    {
        ResourceLocationInfo info;
        *sizes++ = GetInfo(Symbol(name), info) ? info.mSize : 0;
    }
}

bool ResourceDirectory::GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes)
{
    for (const Symbol& name : names)
    {
        Ptr<DataStream> stream = Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!stream)
            return false;
        *sizes++ = stream->GetSize();
    }
    return true;
}

bool ResourceDirectory::GetSubdirectories(ResourceFileNameSet& out, const String* pattern)
{
    ResourceFileNameSet listed;
    bool all = ListSubdirectories(listed, pattern);
    if (!all)
        return false;
    for (const String& path : listed)
    {
        Ptr<ResourceDirectory> directory = Create(path, false);
        if (!directory)
            continue;
        out.insert(directory->mPath);
        all &= directory->GetSubdirectories(out, pattern);
    }
    return all;
}

bool ResourceDirectory::Rename(const Symbol&, const String&)
{
    return false;
}

bool ResourceDirectory::Copy(const Symbol& sourceName, const String& destFileName, bool overwrite)
{
    if (!AcceptsFileName(destFileName))
        return false;
    if (Symbol(destFileName) == sourceName)
        return true;
    if (Exists(Symbol(destFileName)) && !overwrite)
        return false;
    Ptr<DataStream> source = Open(sourceName, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!source)
        return false;
    Ptr<DataStream> dest = CreateResource(destFileName, ResourceOpenMode::Write);
    return dest && CopyWholeStream(source, dest);
}

Ptr<DataStream> ResourceDirectory::OpenDeferred(bool deferred, const Symbol& name, ResourceOpenMode mode)
{
    if (!deferred)
        return Open(name, mode, ResourceDisposition::OpenExisting);
    ResourceLocationInfo info;
    if (!GetInfo(name, info))
        return nullptr;
    return DataStreamDeferred::CreateForExisting(this, name, mode, info);
}

Ptr<DataStream> ResourceDirectory::CreateDeferred(bool deferred, const String& fileName, ResourceOpenMode mode)
{
    if (!deferred)
        return CreateResource(fileName, mode);
    if (!AcceptsFileName(fileName))
        return nullptr;
    ResourceLocationInfo info;
    GetInfo(Symbol(fileName), info); // a missing file leaves the preset values
    return DataStreamDeferred::CreateForNew(this, fileName, mode, info);
}

Ptr<ResourceDirectory> ResourceDirectory::Create(const String& path, bool createFolders)
{
    if (Ptr<ResourceDirectory> known = FindByAddress(ResourceAddress(path, ResourceAddress::eScheme_File)))
        return known;
    Ptr<ResourceDirectory> directory = CreatePlatformDirectory(path, createFolders);
    if (!directory)
        return nullptr;
    // The platform may have normalised the path: an equal folder may be registered under it.
    if (Ptr<ResourceDirectory> known = FindByAddress(directory->mAddress))
        return known;
    Registry().push_back(directory);
    return directory;
}

void ResourceDirectory::Register(const Ptr<ResourceDirectory>& directory)
{
    if (directory && !FindByAddress(directory->mAddress))
        Registry().push_back(directory);
}

Ptr<ResourceDirectory> ResourceDirectory::FindByAddress(const ResourceAddress& address)
{
    for (const Ptr<ResourceDirectory>& directory : Registry())
        if (directory->mAddress == address)
            return directory;
    return nullptr;
}

void ResourceDirectory::RefreshAll()
{
    for (const Ptr<ResourceDirectory>& directory : Registry())
        directory->Refresh();
}

void ResourceDirectory::ReleaseAll()
{
    std::vector<Ptr<ResourceDirectory>> released;
    released.swap(Registry());
}

Ptr<ResourceDirectory> ResourceDirectory::CreatePlatformDirectory(const String& path, bool createFolders)
{
    return ResourceDirectory_Win::CreateFolder(path, createFolders);
}

bool ResourceDirectory::AcceptsFileName(const String& fileName) const
{
    return IsPlainFileName(fileName) && mPath.length() + fileName.length() < kMaxFullPathBytes;
}

bool ResourceDirectory::IsPlainFileName(const String& fileName)
{
    const char* text = fileName.c_str();
    const size_t length = fileName.length();
    if (length == 0 || std::char_traits<char>::length(text) != length)
        return false; // empty, or a NUL inside
    if (fileName == "." || fileName == "..")
        return false;
    if (length >= 2 && text[1] == ':')
        return false; // a drive prefix
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '/' || text[i] == '\\')
            return false;
    return true;
}
