// Description of the legacy dialog resource ("dlg", no type flags). Members 1 to 13 are stored by
// the default member pass; the six stores (flag 0x1) follow in the resource's own stored form:
//
//   miNextDialogID, miNextBranchID, miNextItemID, miNextExchangeID, miNextLineID, miNextTextID,
//   miNextChoreID, mDialogs, mSoloItems, mTexts, mProjectID, mResourcePath, mTaskID,
//   mResDialogs, mResBranches, mResItems, mResExchanges, mResLines, mResTexts
//   ops 16 (nothing), 74, 75, 22

#include <cstddef>

#include "dialog/DialogElementContainers.h"
#include "dialog/DialogResource.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"

namespace
{
// The operation the resource answers with success and nothing else.
constexpr int32_t kDialogResourceQuietOperation = 16;

int32_t DialogResourceSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<DialogResource*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

int32_t DialogResourceSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<DialogResource*>(pObj)->SerializeComplete(*static_cast<MetaStream*>(pUserData));
}

int32_t DialogResourceSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<DialogResource*>(pObj)->mResourceName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t DialogResourceQuiet(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

template <class T>
MetaMemberRow DialogStoreRow(const char* pName, int64_t offset)
{
    return {pName, offset, &GetMetaClassDescription<DialogResource::Store<T>>,
            MetaMemberDescription::eFlag_NotSerialised};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDialogResource(MetaClassDescription* d)
{
    using T = DialogResource;
    static MetaMemberDescription sMembers[19];
    static MetaOperationDescription sOperations[4];
    BeginDescription<T>(d, "DialogResource");
    d->mpExt = "dlg";
    AddMemberRows(d, sMembers,
                  {
                      {"miNextDialogID", offsetof(T, miNextDialogID), &GetMetaClassDescription<int32_t>},
                      {"miNextBranchID", offsetof(T, miNextBranchID), &GetMetaClassDescription<int32_t>},
                      {"miNextItemID", offsetof(T, miNextItemID), &GetMetaClassDescription<int32_t>},
                      {"miNextExchangeID", offsetof(T, miNextExchangeID), &GetMetaClassDescription<int32_t>},
                      {"miNextLineID", offsetof(T, miNextLineID), &GetMetaClassDescription<int32_t>},
                      {"miNextTextID", offsetof(T, miNextTextID), &GetMetaClassDescription<int32_t>},
                      {"miNextChoreID", offsetof(T, miNextChoreID), &GetMetaClassDescription<int32_t>},
                      {"mDialogs", offsetof(T, mDialogs), &GetMetaClassDescription<DArray<int>>},
                      {"mSoloItems", offsetof(T, mSoloItems), &GetMetaClassDescription<DArray<int>>},
                      {"mTexts", offsetof(T, mTexts), &GetMetaClassDescription<DArray<int>>},
                      {"mProjectID", offsetof(T, mProjectID), &GetMetaClassDescription<int32_t>},
                      {"mResourcePath", offsetof(T, mResourcePath), &GetMetaClassDescription<String>},
                      {"mTaskID", offsetof(T, mTaskID), &GetMetaClassDescription<uint32_t>},
                      DialogStoreRow<DialogDialog>("mResDialogs", offsetof(T, mResDialogs)),
                      DialogStoreRow<DialogBranch>("mResBranches", offsetof(T, mResBranches)),
                      DialogStoreRow<DialogItem>("mResItems", offsetof(T, mResItems)),
                      DialogStoreRow<DialogExchange>("mResExchanges", offsetof(T, mResExchanges)),
                      DialogStoreRow<DialogLine>("mResLines", offsetof(T, mResLines)),
                      DialogStoreRow<DialogText>("mResTexts", offsetof(T, mResTexts)),
                  });
    AddOperationRows(d, sOperations,
                     {
                         {kDialogResourceQuietOperation, &DialogResourceQuiet, nullptr},
                         {eMetaOpId_Serialize, &DialogResourceSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DialogResourceSerializeComplete, nullptr},
                         {eMetaOpId_SetObjectName, &DialogResourceSetName, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DialogResource, &DescribeDialogResource)
