#include "address/ResourceRootLocation.h"

#include "address/RootNameCache.h"

#include "os/CriticalSection.h"

namespace
{
// The root pointer, written under the resource lock and read without it.
std::atomic<ResourceLogicalLocation*> gRoot{nullptr};
ResourceConcreteLocation* gDefaultLocation = nullptr;

struct ResourceLockScope
{
    ResourceLockScope() { GetResourceLock().Enter(); }
    ~ResourceLockScope() { GetResourceLock().Leave(); }
    ResourceLockScope(const ResourceLockScope&) = delete;
    ResourceLockScope& operator=(const ResourceLockScope&) = delete;
};
} // namespace

CriticalSection& GetResourceLock()
{
    // A plain lock: no spinning before it sleeps. Never destroyed, so late users still find it.
    static CriticalSection* sLock = new CriticalSection(0);
    return *sLock;
}

void CreateRootLocation()
{
    ResourceLockScope lock;
    if (gRoot.load() == nullptr)
        gRoot.store(new ResourceLogicalLocation(Symbol(kRootLocationName)));
    NoteResourceNamesChanged();
}

void DestroyRootLocation()
{
    ResourceLockScope lock;
    gRoot.store(nullptr);
    gDefaultLocation = nullptr;
    NoteResourceNamesChanged();
}

Ptr<ResourceLogicalLocation> GetRootLocation()
{
    return gRoot.load();
}

Ptr<ResourceConcreteLocation> ResourceFindLocation(const Symbol& name)
{
    Ptr<ResourceLogicalLocation> root = GetRootLocation();
    return root ? LocateThroughRootNameCache(root, name) : nullptr;
}

bool ResourceExistsAnywhere(const Symbol& name)
{
    ResourceLockScope lock;
    return ResourceFindLocation(name) != nullptr;
}

bool GetRootResourceNames(ResourceFileNameSet& out, const String* pattern)
{
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->GetResourceFileNames(out, pattern);
    return true;
}

bool GetRootResourceNameSymbols(ResourceNameSet& out, const String* pattern)
{
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->GetResourceNames(out, pattern);
    return true;
}

bool GetRootResourceLocations(ResourceLocationMap& out, const String* pattern)
{
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->GetResourceLocations(out, pattern);
    return true;
}

bool GetRootResourceAddresses(ResourceAddressMap& out, const String* pattern)
{
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->GetResourceAddresses(out, pattern);
    return true;
}

ResourceAddress ResolveRootResourceAddress(const Symbol& name)
{
    // The root is a plain logical location: its address of a name is the holder's address of it.
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(name);
    return location ? location->GetAddress().CreateChild(name) : ResourceAddress::sEmpty;
}

void SetDefaultLocation(Ptr<ResourceConcreteLocation> location)
{
    {
        ResourceLockScope lock;
        gDefaultLocation = location.Get();
    }
    location = nullptr;
}

void ForgetDefaultLocation(ResourceConcreteLocation* location)
{
    ResourceLockScope lock;
    if (gDefaultLocation == location)
        gDefaultLocation = nullptr;
}

Ptr<ResourceConcreteLocation> GetDefaultLocation()
{
    ResourceLockScope lock;
    return gDefaultLocation;
}
