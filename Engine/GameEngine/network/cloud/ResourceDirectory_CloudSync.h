#pragma once

// Shows the files of one cloud location to the resource system as a read-only directory. It sits
// over the folder that really holds the files and lets through only the names the location's file
// map records in a state other than delete. Its files came from the service, so the set
// descriptions among them are never run (its origin is CloudSynced; a content location's directory
// is made Downloaded, so that a mount maps its files in).
//
// The directory finds its location on first use through the resolver the cloud sync manager
// installs; until a resolver answers, every lookup fails and is asked again on the next use. It
// holds no lock: the location's records change on the main thread.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "resources/ResourceDirectory.h"

struct CloudLocation;

class ResourceDirectory_CloudSync;
void PtrModifyRefCount(ResourceDirectory_CloudSync* directory, int delta);

class ResourceDirectory_CloudSync : public ResourceDirectory
{
public:
    // The location of that name once its target location exists (its local state computed by
    // size); null otherwise.
    using LocationResolver = CloudLocation* (*)(const String& locationName);
    // Null: no location is ever found.
    static void SetLocationResolver(LocationResolver resolver);

    // A new directory, registered unless a directory of the same address is registered; null
    // without memory.
    static Ptr<ResourceDirectory_CloudSync> Make(const Ptr<ResourceDirectory>& underlying, const String& locationName);

    ResourceDirectory_CloudSync(const Ptr<ResourceDirectory>& underlying, const String& locationName);
    ~ResourceDirectory_CloudSync() override;

    void Refresh() override {}
    bool GetResourceNames(ResourceFileNameSet& out, const String* pattern) override;
    bool ListSubdirectories(ResourceFileNameSet& out, const String* pattern) override;
    bool Exists(const Symbol& name, bool unused = false) override;
    int GetAccess(const Symbol& name) override;
    bool SetAccess(const Symbol& name, int access) override;
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override;
    String GetPath(const Symbol& name) override;
    bool Delete(const Symbol& name) override;
    bool Rename(const Symbol& name, const String& newFileName) override;
    Ptr<DataStream> CreateResource(const String& fileName, ResourceOpenMode mode) override;
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;

    void ResolveLocation();
    // Lets go of the underlying folder: from then on every operation fails or answers nothing.
    void Detach();
    // The next use finds the location again.
    void ForgetLocation() { mpLocation = nullptr; }

    const String& GetLocationName() const { return mLocationName; }

private:
    // Resolves, and says whether the name is one the location lets through.
    bool Passes(const Symbol& name);

    Ptr<ResourceDirectory> mUnderlying;
    String mLocationName;
    CloudLocation* mpLocation = nullptr;
};
