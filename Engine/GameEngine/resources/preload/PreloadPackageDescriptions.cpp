// The descriptions of the preload package types (members in stored order) and the operations that
// keep a package's name and record.

#include "resources/preload/PreloadPackage.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeDescriber.h"
#include "resources/HandleObjectInfo.h"
#include "streams/ContainerSerialize.h"

#include <cstddef>

// The seen-times class has virtual functions; its members still sit at fixed offsets.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
using Package = PreloadPackage;
using Dialog = PreloadPackage::RuntimeDataDialog;

template <class T>
int32_t SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        static_cast<T*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

template <class T>
int32_t HandleObjectSet(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr)
        static_cast<T*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

template <class T>
int32_t HandleObjectCleared(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj != nullptr)
        static_cast<T*>(pObj)->mpHandleObjectInfo = nullptr;
    return eMetaOp_Succeed;
}

template <class T>
void AddPackageOperations(MetaClassDescription* d, MetaOperationDescription (&records)[3])
{
    AddOperationRows(d, records,
                     {{eMetaOpId_SetObjectName, &SetObjectName<T>},
                      {eMetaOpId_HandleObjectSet, &HandleObjectSet<T>},
                      {eMetaOpId_HandleObjectCleared, &HandleObjectCleared<T>}});
}

void DescribeResourceKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Package::ResourceKey>(d, "PreloadPackage::ResourceKey");
    AddMemberRows(d, sMembers,
                  {{"mResourceName", offsetof(Package::ResourceKey, mResourceName), &GetMetaClassDescription<Symbol>},
                   {"mMetaClassDescriptionCrc", offsetof(Package::ResourceKey, mMetaClassDescriptionCrc),
                    &GetMetaClassDescription<unsigned long long>}});
}

void DescribeSeenTimes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<Package::ResourceSeenTimes>(d, "PreloadPackage::ResourceSeenTimes");
    AddMemberRows(d, sMembers,
                  {{"mfEarliest", offsetof(Package::ResourceSeenTimes, mfEarliest), &GetMetaClassDescription<float>},
                   {"mfLatest", offsetof(Package::ResourceSeenTimes, mfLatest), &GetMetaClassDescription<float>},
                   {"mAdditionalScenes", offsetof(Package::ResourceSeenTimes, mAdditionalScenes),
                    &GetMetaClassDescription<Set<Symbol, std::less<Symbol>>>}});
}

void DescribeStartNodeOffset(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<Package::StartNodeOffset>(d, "PreloadPackage::StartNodeOffset");
    AddMemberRows(
        d, sMembers,
        {{"mStartNodeChain", offsetof(Package::StartNodeOffset, mStartNodeChain), &GetMetaClassDescription<DlgObjID>},
         {"fStartTimeSeconds", offsetof(Package::StartNodeOffset, fStartTimeSeconds), &GetMetaClassDescription<float>},
         {"mfMinDurationToPreload", offsetof(Package::StartNodeOffset, mfMinDurationToPreload),
          &GetMetaClassDescription<float>}});
}

void DescribeScene(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[3];
    BeginDescription<Package::RuntimeDataScene>(d, "PreloadPackage::RuntimeDataScene");
    d->mpExt = "preloadpackagerts";
    AddMemberRows(d, sMembers,
                  {{"mResources", offsetof(Package::RuntimeDataScene, mResources),
                    &GetMetaClassDescription<DCArray<Package::ResourceKey>>}});
    AddPackageOperations<Package::RuntimeDataScene>(d, sOperations);
}

void DescribeDialogResourceInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Dialog::DialogResourceInfo>(d, "PreloadPackage::RuntimeDataDialog::DialogResourceInfo");
    AddMemberRows(d, sMembers,
                  {{"mResourceKey", offsetof(Dialog::DialogResourceInfo, mResourceKey),
                    &GetMetaClassDescription<Package::ResourceKey>},
                   {"mResourceSeenTimes", offsetof(Dialog::DialogResourceInfo, mResourceSeenTimes),
                    &GetMetaClassDescription<Package::ResourceSeenTimes>}});
}

void DescribeResourceVector(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Dialog::DlgObjIdAndResourceVector>(d,
                                                        "PreloadPackage::RuntimeDataDialog::DlgObjIdAndResourceVector");
    AddMemberRows(d, sMembers,
                  {{"mID", offsetof(Dialog::DlgObjIdAndResourceVector, mID), &GetMetaClassDescription<DlgObjID>},
                   {"mVector", offsetof(Dialog::DlgObjIdAndResourceVector, mVector),
                    &GetMetaClassDescription<DCArray<Dialog::DialogResourceInfo>>}});
}

void DescribeStartNodeEntry(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<Dialog::DlgObjIdAndStartNodeOffset>(
        d, "PreloadPackage::RuntimeDataDialog::DlgObjIdAndStartNodeOffset");
    AddMemberRows(d, sMembers,
                  {{"mID", offsetof(Dialog::DlgObjIdAndStartNodeOffset, mID), &GetMetaClassDescription<DlgObjID>},
                   {"mOffset", offsetof(Dialog::DlgObjIdAndStartNodeOffset, mOffset),
                    &GetMetaClassDescription<Package::StartNodeOffset>}});
}

void DescribeDialog(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[3];
    BeginDescription<Dialog>(d, "PreloadPackage::RuntimeDataDialog");
    d->mpExt = "preloadpackagertd";
    AddMemberRows(d, sMembers,
                  {{"mDialogResourceVectors", offsetof(Dialog, mDialogResourceVectors),
                    &GetMetaClassDescription<DCArray<Dialog::DlgObjIdAndResourceVector>>},
                   {"mStartNodeOffsets", offsetof(Dialog, mStartNodeOffsets),
                    &GetMetaClassDescription<DCArray<Dialog::DlgObjIdAndStartNodeOffset>>}});
    AddPackageOperations<Dialog>(d, sOperations);
}
} // namespace

META_DESCRIPTION_GETTER(PreloadPackage::ResourceKey, &DescribeResourceKey)
META_DESCRIPTION_GETTER(PreloadPackage::ResourceSeenTimes, &DescribeSeenTimes)
META_DESCRIPTION_GETTER(PreloadPackage::StartNodeOffset, &DescribeStartNodeOffset)
META_DESCRIPTION_GETTER(PreloadPackage::RuntimeDataScene, &DescribeScene)
META_DESCRIPTION_GETTER(PreloadPackage::RuntimeDataDialog::DialogResourceInfo, &DescribeDialogResourceInfo)
META_DESCRIPTION_GETTER(PreloadPackage::RuntimeDataDialog::DlgObjIdAndResourceVector, &DescribeResourceVector)
META_DESCRIPTION_GETTER(PreloadPackage::RuntimeDataDialog::DlgObjIdAndStartNodeOffset, &DescribeStartNodeEntry)
META_DESCRIPTION_GETTER(PreloadPackage::RuntimeDataDialog, &DescribeDialog)

MetaClassDescription* PreloadPackage::ResourceSeenTimes::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<PreloadPackage::ResourceSeenTimes>();
}

void PreloadPackage::RegisterTypes()
{
    RegisterContainerSerialize<DCArray<PreloadPackage::ResourceKey>>();
    RegisterContainerSerialize<DCArray<Dialog::DialogResourceInfo>>();
    RegisterContainerSerialize<DCArray<Dialog::DlgObjIdAndResourceVector>>();
    RegisterContainerSerialize<DCArray<Dialog::DlgObjIdAndStartNodeOffset>>();
    GetMetaClassDescription<PreloadPackage::RuntimeDataScene>();
    GetMetaClassDescription<PreloadPackage::RuntimeDataDialog>();
}
