#include "resources/ResourceConcreteLocation_Directory.h"

#include "containers/Set.h"
#include "streams/DataStream.h"

ResourceConcreteLocation_Directory::ResourceConcreteLocation_Directory(Symbol name,
                                                                       const Ptr<ResourceDirectory>& directory)
    : ResourceConcreteLocation(name, 1), mpDirectory(directory)
{
}

ResourceConcreteLocation_Directory::~ResourceConcreteLocation_Directory() = default;

Ptr<ResourceConcreteLocation> ResourceConcreteLocation_Directory::Create(Symbol name, const String& folderPath,
                                                                         bool createFolders)
{
    if (Ptr<ResourceConcreteLocation> known = ResourceLocationFind(name))
        return known;
    return FindOrCreateDirectoryLocation(name, ResourceDirectory::Create(folderPath, createFolders));
}

Ptr<ResourceConcreteLocation> FindOrCreateDirectoryLocation(Symbol name, const Ptr<ResourceDirectory>& directory)
{
    if (Ptr<ResourceConcreteLocation> known = ResourceLocationFind(name))
        return known;
    if (!directory)
        return nullptr;
    return new ResourceConcreteLocation_Directory(name, directory);
}

bool ResourceConcreteLocation_Directory::GetResourceNames(ResourceNameSet& out, const String* pattern)
{
    return mpDirectory->GetResourceSymbols(out, pattern);
}

bool ResourceConcreteLocation_Directory::GetResourceFileNames(ResourceFileNameSet& out, const String* pattern)
{
    return mpDirectory->GetResourceNames(out, pattern);
}

ResourceAddress ResourceConcreteLocation_Directory::GetAddress()
{
    return mpDirectory->mAddress;
}

bool ResourceConcreteLocation_Directory::HasResource(const Symbol& name)
{
    return mpDirectory->Exists(name);
}

int ResourceConcreteLocation_Directory::GetAccess(const Symbol& name)
{
    return mpDirectory->GetAccess(name);
}

bool ResourceConcreteLocation_Directory::SetAccess(const Symbol& name, int access)
{
    return mpDirectory->SetAccess(name, access);
}

bool ResourceConcreteLocation_Directory::PrepareWrite(const Symbol& name)
{
    return HasResource(name) && SetAccess(name, 2);
}

bool ResourceConcreteLocation_Directory::GetInfo(const Symbol& name, ResourceLocationInfo& info)
{
    return mpDirectory->GetInfo(name, info);
}

void ResourceConcreteLocation_Directory::GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes)
{
    mpDirectory->GetFileSizes(names, sizes);
}

bool ResourceConcreteLocation_Directory::GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes)
{
    return mpDirectory->GetReadableSizes(names, sizes);
}

String ResourceConcreteLocation_Directory::GetFileName(const Symbol& name)
{
    return mpDirectory->GetPath(name);
}

Ptr<DataStream> ResourceConcreteLocation_Directory::Open(const Symbol& name, ResourceOpenMode mode,
                                                         ResourceDisposition disposition)
{
    return mpDirectory->Open(name, mode, disposition);
}

bool ResourceConcreteLocation_Directory::Delete(const Symbol& name)
{
    return mpDirectory->Delete(name);
}

bool ResourceConcreteLocation_Directory::Rename(const Symbol& name, const String& newFileName)
{
    return mpDirectory->Rename(name, newFileName);
}

Ptr<DataStream> ResourceConcreteLocation_Directory::Create(const String& fileName, ResourceOpenMode mode)
{
    return mpDirectory->CreateResource(fileName, mode);
}
