#include "resources/bundle/ResourceConcreteLocation_Bundle.h"

#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/bundle/ResourceBundle.h"
#include "streams/DataStream.h"

#include <cstring>

namespace
{
// Holds the bundle's record locked, touched and loaded for the length of one operation.
class BundleAccess
{
public:
    explicit BundleAccess(const ResourceAddress& address)
    {
        ObjCacheMgr* cache = ObjCacheMgr::Get();
        if (cache == nullptr)
            return;
        mHandle = cache->FindOrCreate(address, GetMetaClassDescription<ResourceBundle>());
        mpRecord = mHandle.IsEmpty() ? nullptr : mHandle.GetHandleObjectInfo();
        if (mpRecord == nullptr)
            return;
        mpRecord->ModifyLockCount(1);
        mpRecord->TouchFrame();
        mpRecord->EnsureLoaded();
        mpBundle = static_cast<ResourceBundle*>(mpRecord->GetObject());
    }
    ~BundleAccess()
    {
        if (mpRecord != nullptr)
            mpRecord->ModifyLockCount(-1);
    }
    BundleAccess(const BundleAccess&) = delete;
    BundleAccess& operator=(const BundleAccess&) = delete;

    ResourceBundle* operator->() const { return mpBundle; }
    explicit operator bool() const { return mpBundle != nullptr; }
    HandleObjectInfo* Record() const { return mpRecord; }

private:
    HandleBase mHandle;
    HandleObjectInfo* mpRecord = nullptr;
    ResourceBundle* mpBundle = nullptr;
};
} // namespace

ResourceConcreteLocation_Bundle::ResourceConcreteLocation_Bundle(Symbol name, const ResourceAddress& bundleAddress)
    : ResourceConcreteLocation(name), mBundleAddress(bundleAddress),
      mLocationAddress(bundleAddress.CreateContainerAddress(ResourceAddress::eScheme_Bundle))
{
}

ResourceConcreteLocation_Bundle::~ResourceConcreteLocation_Bundle()
{
    mBundleAddress = ResourceAddress();
    mLocationAddress = ResourceAddress();
}

bool ResourceConcreteLocation_Bundle::GetResourceNames(ResourceNameSet& out, const String* pattern)
{
    MetaClassDescription* type = nullptr;
    if (pattern != nullptr)
    {
        const char* text = pattern->c_str();
        if (std::strncmp(text, "*.", 2) != 0)
            return false;
        type = FindMetaClassDescriptionByExtension(text + 2);
        if (type == nullptr)
            return false;
    }
    BundleAccess bundle(mBundleAddress);
    if (!bundle)
        return false;
    bundle->GetResourceNames(out, type);
    return true;
}

ResourceAddress ResourceConcreteLocation_Bundle::GetAddress()
{
    return mLocationAddress;
}

bool ResourceConcreteLocation_Bundle::HasResource(const Symbol& name)
{
    BundleAccess bundle(mBundleAddress);
    return bundle && bundle->FindEntry(name) != nullptr;
}

int ResourceConcreteLocation_Bundle::GetAccess(const Symbol& name)
{
    return HasResource(name) ? kAccessReadWrite : kAccessNone;
}

bool ResourceConcreteLocation_Bundle::GetInfo(const Symbol& name, ResourceLocationInfo& info)
{
    BundleAccess bundle(mBundleAddress);
    if (!bundle)
        return false;
    const ResourceBundle::ResourceInfo* entry = bundle->FindEntry(name);
    if (entry == nullptr)
        return false;
    if (Ptr<ResourceConcreteLocation> home = bundle.Record()->GetLocation())
        home->GetInfo(bundle.Record()->GetName(), info);
    info.mSize = entry->mStreamSize;
    info.mOffset += entry->mStreamOffset;
    return true;
}

String ResourceConcreteLocation_Bundle::GetFileName(const Symbol& name)
{
    BundleAccess bundle(mBundleAddress);
    return bundle ? bundle->GetResourceName(name) : String();
}

Ptr<DataStream> ResourceConcreteLocation_Bundle::Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition)
{
    if (mode != ResourceOpenMode::Read)
        return nullptr;
    BundleAccess bundle(mBundleAddress);
    if (!bundle)
        return nullptr;
    // The entries point into the data of the last transfer only once it has completed.
    bundle->CompletePendingTransfer();
    return bundle->OpenResourceStream(name, &mLocationAddress);
}

bool ResourceConcreteLocation_Bundle::Delete(const Symbol& name)
{
    BundleAccess bundle(mBundleAddress);
    return bundle && bundle->RemoveResource(name);
}
