// The type description of ResourceBundle: a resource type of its own ("bundle" files) whose default
// member serialiser writes only the version; the entry table and the entries' bytes are written by
// its serialise operation.
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/bundle/BundleContainers.h"
#include "resources/bundle/ResourceBundle.h"
#include "streams/MetaStream.h"

#include <cstddef>

namespace
{
int32_t BundleSave(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    if (pObj == nullptr || request == nullptr)
        return eMetaOp_Fail;
    return static_cast<ResourceBundle*>(pObj)->Save(*request);
}

int32_t BundleCopy(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceCopyRequest*>(pUserData);
    if (request == nullptr || request->mpRecord == nullptr)
        return eMetaOp_Fail;
    auto* source = static_cast<ResourceBundle*>(pObj != nullptr ? pObj : request->mpRecord->GetHandleObjectPointer());
    return source != nullptr ? source->CopyTo(*request) : eMetaOp_Fail;
}

int32_t BundleObjectSet(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<ResourceBundle*>(pObj)->OnAttached(static_cast<HandleObjectInfo*>(pUserData));
}

int32_t BundleSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<ResourceBundle*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

// Forgets every record under the bundle's location, completes the bundle's pending transfer and lets
// go of its data, then deletes the file.
int32_t BundleDeleteResource(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceDeleteRequest*>(pUserData);
    if (request == nullptr || request->mpLocation == nullptr)
        return eMetaOp_Fail;
    if (request->mpRecord != nullptr)
    {
        const ResourceAddress bundleAddress = request->mpRecord->GetAddress();
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->UnloadAddress(bundleAddress.CreateContainerAddress(ResourceAddress::eScheme_Bundle));
        if (request->mpRecord->IsLoaded())
            if (auto* bundle = static_cast<ResourceBundle*>(request->mpRecord->GetObject()))
            {
                bundle->CompletePendingTransfer();
                bundle->DropDataStreams();
            }
    }
    return request->mpLocation->Delete(request->mName) ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeResourceInfo(MetaClassDescription* d)
{
    using Info = ResourceBundle::ResourceInfo;
    static MetaMemberDescription sMembers[3];
    BeginDescription<Info>(d, "ResourceBundle::ResourceInfo");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {{"mResNameSymbol", offsetof(Info, mResNameSymbol), &GetMetaClassDescription<Symbol>},
                   {"mStreamOffset", offsetof(Info, mStreamOffset), &GetMetaClassDescription<uint32_t>},
                   {"mStreamSize", offsetof(Info, mStreamSize), &GetMetaClassDescription<uint32_t>}});
#pragma GCC diagnostic pop
}

void DescribeResourceBundle(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[7];
    BeginDescription<ResourceBundle>(d, "ResourceBundle");
    d->mpExt = "bundle";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {{"mVersion", offsetof(ResourceBundle, mVersion), &GetMetaClassDescription<int32_t>},
                   {"mName", offsetof(ResourceBundle, mName), &GetMetaClassDescription<String>,
                    MetaMemberDescription::eFlag_NotSerialised},
                   {"mResourceInfo", static_cast<int64_t>(ResourceBundle::GetResourceInfoOffset()),
                    &GetMetaClassDescription<DCArray<ResourceBundle::ResourceInfo>>,
                    MetaMemberDescription::eFlag_NotSerialised}});
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {{eMetaOpId_Save, &BundleSave, nullptr},
                      {eMetaOpId_CopyResource, &BundleCopy, nullptr},
                      {eMetaOpId_DeleteResource, &BundleDeleteResource, nullptr},
                      {eMetaOpId_HandleObjectSet, &BundleObjectSet, nullptr},
                      {eMetaOpId_Serialize, &BundleSerialize, nullptr},
                      {eMetaOpId_SetObjectName, &Succeed, nullptr},
                      {eMetaOpId_PreloadReferences, &Succeed, nullptr}});
}
} // namespace

META_DESCRIPTION_GETTER(ResourceBundle::ResourceInfo, &DescribeResourceInfo)
META_DESCRIPTION_GETTER(ResourceBundle, &DescribeResourceBundle)
