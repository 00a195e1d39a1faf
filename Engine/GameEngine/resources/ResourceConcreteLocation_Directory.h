#pragma once

// The concrete location that puts one folder (ResourceDirectory) into the resource name space: it
// forwards almost every operation to its directory, which it keeps alive.

#include "address/ResourceConcreteLocation.h"
#include "resources/ResourceDirectory.h"

class ResourceConcreteLocation_Directory : public ResourceConcreteLocation
{
public:
    ResourceConcreteLocation_Directory(Symbol name, const Ptr<ResourceDirectory>& directory);
    ~ResourceConcreteLocation_Directory() override;

    // The concrete location of that name when one exists (whatever its kind, nothing made);
    // otherwise a new directory location over the folder. Null when the folder is refused.
    static Ptr<ResourceConcreteLocation> Create(Symbol name, const String& folderPath, bool createFolders);

    bool GetResourceNames(ResourceNameSet& out, const String* pattern) override;
    bool GetResourceFileNames(ResourceFileNameSet& out, const String* pattern) override;
    ResourceAddress GetAddress() override;
    bool HasResource(const Symbol& name) override;
    bool ReportsNameChanges() override { return mpDirectory->ReportsNameChanges(); }
    int GetAccess(const Symbol& name) override;
    bool SetAccess(const Symbol& name, int access) override;
    // Makes an existing file writable through SetAccess.
    bool PrepareWrite(const Symbol& name) override;
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override;
    void GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes) override;
    bool GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes) override;
    String GetFileName(const Symbol& name) override;
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;
    bool Delete(const Symbol& name) override;
    bool Rename(const Symbol& name, const String& newFileName) override;
    Ptr<DataStream> Create(const String& fileName, ResourceOpenMode mode) override;

    const Ptr<ResourceDirectory>& GetDirectory() const { return mpDirectory; }

private:
    Ptr<ResourceDirectory> mpDirectory;
};

// The concrete location of that name when one exists; otherwise, for a directory, a new directory
// location over it; else null.
Ptr<ResourceConcreteLocation> FindOrCreateDirectoryLocation(Symbol name, const Ptr<ResourceDirectory>& directory);
