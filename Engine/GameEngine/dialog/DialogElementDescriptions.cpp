// Descriptions of the legacy dialog elements (members in stored order; every element class lists
// its DialogBase part first):
//
//   DialogBase      mDialogElemType (0x40), mUID, mhBackgroundChore, mbHasStyleGuides,
//                   mDependentVisBranch, mDescriptiveName, mFlags, mTaskID; ops 74, 75
//   DialogDialog    mName, mBranches; op 28
//   DialogBranch    mName, mItems, mEnterItemID, mExitItemID, mEnterItems, mExitItems,
//                   mEnterScript, mExitScript, mPersistBGChore; ops 74, 28
//   DialogItem      mExchanges, mName, mDispTextProxy, mPlaybackMode, mEnterScript, mExitScript,
//                   mExitTrigger, mBranchLink, mbSpoken, mbFallbackModeOn, mFallbackInput,
//                   mbResetCurExchangeOnBranchReEntry, mbAllowAutoActing, mbCutscene, mhTexture,
//                   mUserData; op 28
//   DialogExchange  mElems, mBranchLink, mEnterScript, mExitScript, mDispTextProxy, mExitTrigger,
//                   mhChore, mhTexture, mNotes; op 28
//   DialogLine      mLangResProxy
//   DialogText      mName, mLangResProxy
//
// Only dialogs and lines are made through their descriptions; the other elements are made by their
// resource or its reader.

#include <cstddef>

#include "chore/StyleGuideRef.h"
#include "dialog/DialogElementContainers.h"
#include "dialog/DialogElementLists.h"
#include "dialog/DialogResource.h"
#include "dlg/DlgDescriptionSupport.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/DArraySerialize.h"
#include "streams/MetaStream.h"

namespace
{
int32_t DialogBaseSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<DialogBase*>(pObj)->SerializeBase(*static_cast<MetaStream*>(pUserData));
}

int32_t DialogBaseSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<DialogBase*>(pObj)->SerializeBaseComplete(*static_cast<MetaStream*>(pUserData));
}

int32_t DialogBranchSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    return static_cast<DialogBranch*>(pObj)->SerializeBranch(*static_cast<MetaStream*>(pUserData));
}

// The object collection (operation 28) of an element with children: its own members, then, when the
// visit asks for recursion (flag bit 0), each child through the child kind's own operation.
constexpr uint32_t kCollectRecursively = 0x1;

template <class Child>
int32_t CollectWithChildren(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData,
                            const std::vector<Child*>& children)
{
    const int32_t own = CollectObjectsOfType(pObj, pType, pMember, pUserData);
    auto* visit = static_cast<MetaOperationCollectObjects*>(pUserData);
    if (visit == nullptr || (visit->mFlags & kCollectRecursively) == 0)
        return own;
    MetaClassDescription* childType = GetMetaClassDescription<Child>();
    for (Child* child : children)
        PerformMetaOperation(child, childType, nullptr, eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    return own;
}

int32_t DialogDialogCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* dialog = static_cast<DialogDialog*>(pObj);
    return CollectWithChildren(pObj, pType, pMember, pUserData,
                               DialogElementLists::ListedChildren<DialogBranch>(dialog->mpResource, dialog->mBranches));
}

int32_t DialogBranchCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* branch = static_cast<DialogBranch*>(pObj);
    std::vector<DialogItem*> items = DialogElementLists::ListedChildren<DialogItem>(branch->mpResource, branch->mItems);
    for (const DArray<int>* list : {&branch->mEnterItems, &branch->mExitItems})
        for (DialogItem* item : DialogElementLists::ListedChildren<DialogItem>(branch->mpResource, *list))
            items.push_back(item);
    return CollectWithChildren(pObj, pType, pMember, pUserData, items);
}

int32_t DialogItemCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* item = static_cast<DialogItem*>(pObj);
    return CollectWithChildren(pObj, pType, pMember, pUserData,
                               DialogElementLists::ListedChildren<DialogExchange>(item->mpResource, item->mExchanges));
}

int32_t DialogExchangeCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* exchange = static_cast<DialogExchange*>(pObj);
    std::vector<DialogLine*> lines;
    for (int32_t n = 0; n < exchange->GetNumLines(); ++n)
        if (DialogLine* line = exchange->GetLine(n))
            lines.push_back(line);
    return CollectWithChildren(pObj, pType, pMember, pUserData, lines);
}

// Object functions that cast through DialogBase, without "new" for the elements only their
// resource makes.
template <class T>
constexpr MetaObjectFunctions ResourceMadeElementFunctions()
{
    MetaObjectFunctions table = CastThroughViewObjectFunctions<T, DialogBase>::kTable;
    table.mpNew = nullptr;
    return table;
}
constexpr MetaObjectFunctions kDialogBranchFunctions = ResourceMadeElementFunctions<DialogBranch>();
constexpr MetaObjectFunctions kDialogItemFunctions = ResourceMadeElementFunctions<DialogItem>();
constexpr MetaObjectFunctions kDialogExchangeFunctions = ResourceMadeElementFunctions<DialogExchange>();
constexpr MetaObjectFunctions kDialogTextFunctions = ResourceMadeElementFunctions<DialogText>();

template <class T>
MetaMemberRow DialogBaseRow()
{
    return {"Baseclass_DialogBase", BaseOffset<T, DialogBase>(), &GetMetaClassDescription<DialogBase>, kDlgBase};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDialogBase(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[8];
    static MetaOperationDescription sOperations[2];
    BeginDlgDescription<DialogBase>(d, "DialogBase", 0);
    AddMemberRows(
        d, sMembers,
        {
            {"mDialogElemType", offsetof(DialogBase, mDialogElemType), &GetMetaClassDescription<int32_t>,
             kDlgEnumMember},
            {"mUID", offsetof(DialogBase, mUID), &GetMetaClassDescription<uint32_t>},
            {"mhBackgroundChore", offsetof(DialogBase, mhBackgroundChore), &GetMetaClassDescription<Handle<Chore>>},
            {"mbHasStyleGuides", offsetof(DialogBase, mbHasStyleGuides), &GetMetaClassDescription<bool>},
            {"mDependentVisBranch", offsetof(DialogBase, mDependentVisBranch), &GetMetaClassDescription<String>},
            {"mDescriptiveName", offsetof(DialogBase, mDescriptiveName), &GetMetaClassDescription<String>},
            {"mFlags", offsetof(DialogBase, mFlags), &GetMetaClassDescription<Flags>},
            {"mTaskID", offsetof(DialogBase, mTaskID), &GetMetaClassDescription<uint32_t>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DialogBaseSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &DialogBaseSerializeComplete, nullptr},
                     });
}

void DescribeDialogDialog(MetaClassDescription* d)
{
    using T = DialogDialog;
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<T, DialogBase>(d, "DialogDialog", 0);
    AddMemberRows(d, sMembers,
                  {
                      DialogBaseRow<T>(),
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
                      {"mBranches", offsetof(T, mBranches), &GetMetaClassDescription<DArray<int>>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_CollectObjects, &DialogDialogCollect, nullptr}});
}

void DescribeDialogBranch(MetaClassDescription* d)
{
    using T = DialogBranch;
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[2];
    BeginDescription(d, "DialogBranch", 0, static_cast<int32_t>(sizeof(T)), &kDialogBranchFunctions);
    AddMemberRows(d, sMembers,
                  {
                      DialogBaseRow<T>(),
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
                      {"mItems", offsetof(T, mItems), &GetMetaClassDescription<DArray<int>>},
                      {"mEnterItemID", offsetof(T, mEnterItemID), &GetMetaClassDescription<int32_t>},
                      {"mExitItemID", offsetof(T, mExitItemID), &GetMetaClassDescription<int32_t>},
                      {"mEnterItems", offsetof(T, mEnterItems), &GetMetaClassDescription<DArray<int>>},
                      {"mExitItems", offsetof(T, mExitItems), &GetMetaClassDescription<DArray<int>>},
                      {"mEnterScript", offsetof(T, mEnterScript), &GetMetaClassDescription<String>},
                      {"mExitScript", offsetof(T, mExitScript), &GetMetaClassDescription<String>},
                      {"mPersistBGChore", offsetof(T, mPersistBGChore), &GetMetaClassDescription<bool>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DialogBranchSerialize, nullptr},
                         {eMetaOpId_CollectObjects, &DialogBranchCollect, nullptr},
                     });
}

void DescribeDialogItem(MetaClassDescription* d)
{
    using T = DialogItem;
    static MetaMemberDescription sMembers[17];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "DialogItem", 0, static_cast<int32_t>(sizeof(T)), &kDialogItemFunctions);
    AddMemberRows(
        d, sMembers,
        {
            DialogBaseRow<T>(),
            {"mExchanges", offsetof(T, mExchanges), &GetMetaClassDescription<DArray<int>>},
            {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
            {"mDispTextProxy", offsetof(T, mDispTextProxy), &GetMetaClassDescription<LanguageResourceProxy>},
            {"mPlaybackMode", offsetof(T, mPlaybackMode), &GetMetaClassDescription<DialogItem::EnumPlaybackMode>},
            {"mEnterScript", offsetof(T, mEnterScript), &GetMetaClassDescription<String>},
            {"mExitScript", offsetof(T, mExitScript), &GetMetaClassDescription<String>},
            {"mExitTrigger", offsetof(T, mExitTrigger), &GetMetaClassDescription<int32_t>},
            {"mBranchLink", offsetof(T, mBranchLink), &GetMetaClassDescription<String>},
            {"mbSpoken", offsetof(T, mbSpoken), &GetMetaClassDescription<bool>},
            {"mbFallbackModeOn", offsetof(T, mbFallbackModeOn), &GetMetaClassDescription<bool>},
            {"mFallbackInput", offsetof(T, mFallbackInput), &GetMetaClassDescription<int32_t>},
            {"mbResetCurExchangeOnBranchReEntry", offsetof(T, mbResetCurExchangeOnBranchReEntry),
             &GetMetaClassDescription<bool>},
            {"mbAllowAutoActing", offsetof(T, mbAllowAutoActing), &GetMetaClassDescription<bool>},
            {"mbCutscene", offsetof(T, mbCutscene), &GetMetaClassDescription<bool>},
            {"mhTexture", offsetof(T, mhTexture), &GetMetaClassDescription<Handle<QXTexture>>},
            {"mUserData", offsetof(T, mUserData), &GetMetaClassDescription<Symbol>},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_CollectObjects, &DialogItemCollect, nullptr}});
}

void DescribeDialogExchangeElem(MetaClassDescription* d)
{
    using T = DialogExchange::ExchangeElem;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "DialogExchange::ExchangeElem");
    AddMemberRows(d, sMembers,
                  {
                      {"mID", offsetof(T, mID), &GetMetaClassDescription<int32_t>},
                      {"mType", offsetof(T, mType), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
                  });
}

void DescribeDialogExchange(MetaClassDescription* d)
{
    using T = DialogExchange;
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "DialogExchange", 0, static_cast<int32_t>(sizeof(T)), &kDialogExchangeFunctions);
    AddMemberRows(d, sMembers,
                  {
                      DialogBaseRow<T>(),
                      {"mElems", offsetof(T, mElems), &GetMetaClassDescription<DArray<DialogExchange::ExchangeElem>>},
                      {"mBranchLink", offsetof(T, mBranchLink), &GetMetaClassDescription<String>},
                      {"mEnterScript", offsetof(T, mEnterScript), &GetMetaClassDescription<String>},
                      {"mExitScript", offsetof(T, mExitScript), &GetMetaClassDescription<String>},
                      {"mDispTextProxy", offsetof(T, mDispTextProxy), &GetMetaClassDescription<LanguageResourceProxy>},
                      {"mExitTrigger", offsetof(T, mExitTrigger), &GetMetaClassDescription<int32_t>},
                      {"mhChore", offsetof(T, mhChore), &GetMetaClassDescription<Handle<Chore>>},
                      {"mhTexture", offsetof(T, mhTexture), &GetMetaClassDescription<Handle<QXTexture>>},
                      {"mNotes", offsetof(T, mNotes), &GetMetaClassDescription<NoteCollection>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_CollectObjects, &DialogExchangeCollect, nullptr}});
}

void DescribeDialogLine(MetaClassDescription* d)
{
    using T = DialogLine;
    static MetaMemberDescription sMembers[2];
    BeginDlgDescription<T, DialogBase>(d, "DialogLine", 0);
    AddMemberRows(d, sMembers,
                  {
                      DialogBaseRow<T>(),
                      {"mLangResProxy", offsetof(T, mLangResProxy), &GetMetaClassDescription<LanguageResourceProxy>},
                  });
}

void DescribeDialogText(MetaClassDescription* d)
{
    using T = DialogText;
    static MetaMemberDescription sMembers[3];
    BeginDescription(d, "DialogText", 0, static_cast<int32_t>(sizeof(T)), &kDialogTextFunctions);
    AddMemberRows(d, sMembers,
                  {
                      DialogBaseRow<T>(),
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<String>},
                      {"mLangResProxy", offsetof(T, mLangResProxy), &GetMetaClassDescription<LanguageResourceProxy>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DialogBase, &DescribeDialogBase)
META_DESCRIPTION_GETTER(DialogDialog, &DescribeDialogDialog)
META_DESCRIPTION_GETTER(DialogBranch, &DescribeDialogBranch)
META_DESCRIPTION_GETTER(DialogItem, &DescribeDialogItem)
META_DESCRIPTION_GETTER(DialogExchange::ExchangeElem, &DescribeDialogExchangeElem)
META_DESCRIPTION_GETTER(DialogExchange, &DescribeDialogExchange)
META_DESCRIPTION_GETTER(DialogLine, &DescribeDialogLine)
META_DESCRIPTION_GETTER(DialogText, &DescribeDialogText)

MetaClassDescription* DialogDialog::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogDialog>();
}

MetaClassDescription* DialogBranch::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogBranch>();
}

MetaClassDescription* DialogItem::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogItem>();
}

MetaClassDescription* DialogExchange::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogExchange>();
}

MetaClassDescription* DialogLine::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogLine>();
}

MetaClassDescription* DialogText::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DialogText>();
}
