// Descriptions of the dialog resource and its folders:
//
//   Dlg        Baseclass_DlgObjIDOwner (0x30), Baseclass_TaskOwner, mName, mVersion, mDefFolderID,
//              mLangDB, mProjectID, mResourceLocationID, mChronology, mFlags, mDependencies,
//              mProdReportProps, mJiraRecordManager, mbHasToolOnlyData          "dlog"
//              ops 74, 75, 28, 22, 15, 54, 68, 72; copying does nothing
//   DlgFolder  Baseclass_DlgObjIDOwner (0x30), Baseclass_DlgObjectPropsOwner,
//              Baseclass_DlgChildSet (0x30), Baseclass_TaskOwner, mName, mProdReportProps

#include "dlg/Dlg.h"
#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgObjectPropsMap.h"
#include "dlg/DlgSerializeSupport.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t DlgResourceSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<Dlg*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

int32_t DlgResourceSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<Dlg*>(pObj)->SerializeComplete(*static_cast<MetaStream*>(pUserData));
}

int32_t DlgResourceCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* dialog = static_cast<Dlg*>(pObj);
    if (dialog == nullptr)
        return eMetaOp_Fail;
    CollectObjectsOfType(pObj, pType, pMember, pUserData);
    for (int32_t i = 0; i < dialog->GetNumNodes(); ++i)
    {
        DlgNode* node = dialog->GetNode(i);
        PerformMetaOperation(node->GetObjectPointer(), node->GetMetaClassDescription(), nullptr,
                             eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    }
    for (int32_t i = 0; i < dialog->GetNumFolders(); ++i)
        PerformMetaOperation(dialog->GetFolder(i), GetMetaClassDescription<DlgFolder>(), nullptr,
                             eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgResourceSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<Dlg*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgResourceStateCrc(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* dialog = static_cast<Dlg*>(pObj);
    if (dialog == nullptr)
        return eMetaOp_Fail;
    bool ok = MetaOperation_StateCrc_Default(pObj, pType, pMember, pUserData) == eMetaOp_Succeed;
    for (int32_t i = 0; i < dialog->GetNumFolders(); ++i)
        ok = PerformMetaOperation(dialog->GetFolder(i), GetMetaClassDescription<DlgFolder>(), nullptr,
                                  eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, pUserData) == eMetaOp_Succeed &&
             ok;
    for (int32_t i = 0; i < dialog->GetNumNodes(); ++i)
    {
        DlgNode* node = dialog->GetNode(i);
        ok = MetaOperation_StateCrc_Default(node->GetObjectPointer(), node->GetMetaClassDescription(), nullptr,
                                            pUserData) == eMetaOp_Succeed &&
             ok;
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t DlgResourcePreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* dialog = static_cast<Dlg*>(pObj);
    if (dialog == nullptr)
        return eMetaOp_Fail;
    for (int32_t i = 0; i < dialog->GetNumNodes(); ++i)
    {
        DlgNode* node = dialog->GetNode(i);
        MetaClassDescription* type = node->GetMetaClassDescription();
        if (MetaOperation preload = type->GetOperation(eMetaOpId_PreloadReferences))
            preload(node->GetObjectPointer(), type, nullptr, pUserData);
    }
    return eMetaOp_Succeed;
}

int32_t DlgResourceHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                   void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<Dlg*>(pObj)->mLangDB.SetOwnerHandleInfo(static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

// A dialog is not copied through its description.
void DlgNoCopy(void*, const void*) {}

constexpr MetaObjectFunctions kDlgFunctions = [] {
    MetaObjectFunctions table = CastThroughViewObjectFunctions<Dlg, DlgObjIDOwner>::kTable;
    table.mpCopyConstruct = &DlgNoCopy;
    return table;
}();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlg(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[14];
    static MetaOperationDescription sOperations[8];
    BeginDescription(d, "Dlg", MetaClassDescription::eFlag_Flag8, static_cast<int32_t>(sizeof(Dlg)), &kDlgFunctions);
    d->mpExt = "dlog";
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_DlgObjIDOwner", BaseOffset<Dlg, DlgObjIDOwner>(), &GetMetaClassDescription<DlgObjIDOwner>,
             kDlgBase | kDlgMarked},
            {"Baseclass_TaskOwner", BaseOffset<Dlg, TaskOwner>(), &GetMetaClassDescription<TaskOwner>, kDlgBase},
            {"mName", offsetof(Dlg, mName), &GetMetaClassDescription<String>, kDlgMarked},
            {"mVersion", offsetof(Dlg, mVersion), &GetMetaClassDescription<int32_t>, kDlgMarked},
            {"mDefFolderID", offsetof(Dlg, mDefFolderID), &GetMetaClassDescription<DlgObjID>, kDlgMarked},
            {"mLangDB", offsetof(Dlg, mLangDB), &GetMetaClassDescription<LanguageDB>, kDlgMarked},
            {"mProjectID", offsetof(Dlg, mProjectID), &GetMetaClassDescription<uint32_t>, kDlgMarked},
            {"mResourceLocationID", offsetof(Dlg, mResourceLocationID), &GetMetaClassDescription<Symbol>, kDlgMarked},
            {"mChronology", offsetof(Dlg, mChronology), &GetMetaClassDescription<int32_t>},
            {"mFlags", offsetof(Dlg, mFlags), &GetMetaClassDescription<Flags>, kDlgMarked},
            {"mDependencies", offsetof(Dlg, mDependencies), &GetMetaClassDescription<DependencyLoader<1>>, kDlgMarked},
            {"mProdReportProps", offsetof(Dlg, mProdReportProps), &GetMetaClassDescription<PropertySet>},
            {"mJiraRecordManager", offsetof(Dlg, mJiraRecordManager), &GetMetaClassDescription<JiraRecordManager>,
             kDlgMarked},
            {"mbHasToolOnlyData", offsetof(Dlg, mbHasToolOnlyData), &GetMetaClassDescription<bool>, kDlgMarked},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgResourceSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DlgResourceSerializeComplete, nullptr},
                         {eMetaOpId_CollectObjects, &DlgResourceCollect, nullptr},
                         {eMetaOpId_SetObjectName, &DlgResourceSetName, nullptr},
                         {eMetaOpId_StateCrc, &DlgResourceStateCrc, nullptr},
                         {eMetaOpId_PreloadReferences, &DlgResourcePreload, nullptr},
                         {eMetaOpId_Save, &SaveResourceToLocation, nullptr},
                         {eMetaOpId_HandleObjectSet, &DlgResourceHandleObjectSet, nullptr},
                     });
}

void DescribeDlgFolder(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[6];
    BeginDlgDescription<DlgFolder, DlgObjIDOwner>(d, "DlgFolder", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_DlgObjIDOwner", BaseOffset<DlgFolder, DlgObjIDOwner>(), &GetMetaClassDescription<DlgObjIDOwner>,
             kDlgBase | kDlgMarked},
            {"Baseclass_DlgObjectPropsOwner", BaseOffset<DlgFolder, DlgObjectPropsOwner>(),
             &GetMetaClassDescription<DlgObjectPropsOwner>, kDlgBase},
            {"Baseclass_DlgChildSet", BaseOffset<DlgFolder, DlgChildSet>(), &GetMetaClassDescription<DlgChildSet>,
             kDlgBase | kDlgMarked},
            {"Baseclass_TaskOwner", BaseOffset<DlgFolder, TaskOwner>(), &GetMetaClassDescription<TaskOwner>, kDlgBase},
            {"mName", offsetof(DlgFolder, mName), &GetMetaClassDescription<Symbol>},
            {"mProdReportProps", offsetof(DlgFolder, mProdReportProps), &GetMetaClassDescription<PropertySet>},
        });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(Dlg, &DescribeDlg)
META_DESCRIPTION_GETTER(DlgFolder, &DescribeDlgFolder)

MetaClassDescription* DlgFolder::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgFolder>();
}

MetaClassDescription* DlgFolder::GetChildMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgFolderChild>();
}

void DlgFolder::CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out)
{
    if (DlgObjectPropsMap* map = FindDlgGroupPropsMap(kind))
        map->CollectFolderGroupProps(this, out);
}

DlgFolderChild* DlgFolder::AddFolderChild(const DlgObjID& childID, const DlgObjID& firstNodeID)
{
    DlgFolderChild* child = new (std::nothrow) DlgFolderChild();
    if (child == nullptr)
        return nullptr;
    child->mDlgObjID = childID;
    child->mLink.mDlgObjID = firstNodeID;
    child->mParent = DlgNodeLink(mDlgObjID, eDlgChainContext_Unspecified);
    AddChild(child);
    return child;
}
