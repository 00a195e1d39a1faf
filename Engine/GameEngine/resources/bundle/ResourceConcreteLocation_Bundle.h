#pragma once
// The concrete location a bundle mounts once attached: the resources inside the bundle file,
// addressed with the "bundle" scheme under the bundle's own address. It holds only the bundle's
// address; every operation finds the bundle through the object cache (loading it on demand and
// holding a lock count on its record meanwhile), so the location stays valid while the bundle is
// unloaded and read again. A bundle that cannot be had answers false, null or empty.
#include "address/ResourceConcreteLocation.h"

class ResourceConcreteLocation_Bundle : public ResourceConcreteLocation
{
public:
    ResourceConcreteLocation_Bundle(Symbol name, const ResourceAddress& bundleAddress);
    ~ResourceConcreteLocation_Bundle() override;

    // No pattern: every entry; "*.ext": the entries of the type registered for ext; otherwise false.
    bool GetResourceNames(ResourceNameSet& out, const String* pattern) override;
    ResourceAddress GetAddress() override;
    bool HasResource(const Symbol& name) override;
    int GetAccess(const Symbol& name) override;
    bool SetAccess(const Symbol&, int) override { return false; }
    bool PrepareWrite(const Symbol&) override { return false; }
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override;
    String GetFileName(const Symbol& name) override;
    // Read (mode 1) of a stored entry only.
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;
    bool Delete(const Symbol& name) override;
    bool Rename(const Symbol&, const String&) override { return false; }
    Ptr<DataStream> Create(const String&, ResourceOpenMode) override { return nullptr; }

    const ResourceAddress& GetBundleAddress() const { return mBundleAddress; }

private:
    ResourceAddress mBundleAddress;
    ResourceAddress mLocationAddress;
};
