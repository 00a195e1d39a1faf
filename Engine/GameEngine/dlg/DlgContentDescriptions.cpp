// Descriptions of the content kinds, the choices node and its children, lines and criteria
// (members in stored order; 0x10 base, 0x20 marker, 0x40 named values):
//
//   DlgNodeExchange          mPriority, mhChore, Baseclass_DlgNode, mEntries (0x20); then the note
//                            and line collections its flags name                      ops 74, 54, 28
//   DlgNodeExchange::Entry   mID, mType (0x40)
//   DlgNodeChore             mChore, mPriority, mLooping, Baseclass_DlgNode             ops 74, 54
//   DlgNodeIdle              Baseclass_DlgNode, mhIdle, mOverrideOptionTime (0x40),
//                            mOverrideOptionStyle (0x40), mTransitionTimeOverride,
//                            mTransitionStyleOverride (0x20), mIdleSlot (0x20)
//   DlgNodeText              Baseclass_DlgNode, mLangResProxy (0x20)
//   DlgNodeNotes             Baseclass_DlgNode, mNoteText (0x20)                        op 4
//   DlgNodeStoryBoard        Baseclass_DlgNode, mStoryBoardImage                        op 4
//   DlgNodeStats             Baseclass_DlgNode, mStatsType (0x40), mCohorts (0x20), mhImage,
//                            mDisplayText
//   DlgNodeStats::Cohort     Baseclass_DlgChild, mhImage, mDisplayText1, mDisplayText2
//   DlgNodeChoices           Baseclass_DlgNode, mChoices, mPreChoice, mPostChoice (0x20)
//   DlgChoice                Baseclass_DlgChild, Baseclass_DlgConditionSet
//   DlgChoicesChildPre/Post  Baseclass_DlgChild
//   DlgNodeCriteria          mTestType, mFlagsThreshold, mCriteriaThreshold, mDefaultResult,
//                            mClassFlags, mClassIDs
//   DlgLine                  Baseclass_UID::Owner, Baseclass_DlgObjIDOwner (0x30), mLangResProxy
//   DlgLineCollection        Baseclass_UID::Generator, mLines

#include "dlg/Dlg.h"
#include "dlg/DlgContainers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgNodeDescriptionRows.h"
#include "dlg/DlgSerializeSupport.h"
#include "meta/MetaOperations.h"
#include "resources/HandleBase.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t DlgPreloadHandle(HandleBase& handle, MetaClassDescription* pHandleType, void* pUserData)
{
    if (!handle.IsEmpty())
        HandleBase::MetaOperation_PreloadReferences(&handle, pHandleType, nullptr, pUserData);
    return eMetaOp_Succeed;
}

int32_t DlgChorePreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    return DlgPreloadHandle(static_cast<DlgNodeChore*>(pObj)->mChore, GetMetaClassDescription<Handle<Chore>>(),
                            pUserData);
}

int32_t DlgExchangePreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    return DlgPreloadHandle(static_cast<DlgNodeExchange*>(pObj)->mhChore, GetMetaClassDescription<Handle<Chore>>(),
                            pUserData);
}

int32_t DlgExchangeSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* exchange = static_cast<DlgNodeExchange*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (exchange == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    // An empty collection is never stored: it goes, with the entries that named it.
    exchange->DropEmptyCollections();
    const int32_t members = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    if (exchange->mFlags.Test(eDlgNodeFlags_HasNotes))
    {
        NoteCollection* notes = exchange->GetOrCreateNotes();
        if (notes == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = SerializeDescribedObject(*stream, notes->GetMetaClassDescription(), notes);
        if (result != eMetaOp_Succeed)
            return result;
    }
    if (exchange->mFlags.Test(eDlgNodeFlags_HasLines))
    {
        DlgLineCollection* lines = exchange->GetOrCreateLines();
        if (lines == nullptr)
            return eMetaOp_OutOfMemory;
        return SerializeDescribedObject(*stream, lines->GetMetaClassDescription(), lines);
    }
    return members;
}

int32_t DlgExchangeCollect(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* exchange = static_cast<DlgNodeExchange*>(pObj);
    if (exchange == nullptr)
        return eMetaOp_Fail;
    CollectObjectsOfType(pObj, pType, pMember, pUserData);
    if (exchange->mpNotes != nullptr)
        PerformMetaOperation(exchange->mpNotes, exchange->mpNotes->GetMetaClassDescription(), nullptr,
                             eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    if (exchange->mpLines != nullptr)
        PerformMetaOperation(exchange->mpLines, exchange->mpLines->GetMetaClassDescription(), nullptr,
                             eMetaOpId_CollectObjects, &CollectObjectsOfType, pUserData);
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgNodeExchange(MetaClassDescription* d)
{
    using T = DlgNodeExchange;
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[3];
    BeginDlgNodeKind<T>(d, "DlgNodeExchange");
    AddMemberRows(d, sMembers,
                  {
                      {"mPriority", offsetof(T, mPriority), &GetMetaClassDescription<float>},
                      {"mhChore", offsetof(T, mhChore), &GetMetaClassDescription<Handle<Chore>>},
                      DlgNodeBaseRow<T>(),
                      {"mEntries", offsetof(T, mEntries), &GetMetaClassDescription<DCArray<T::Entry>>, kDlgMarked},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgExchangeSerialize, nullptr},
                         {eMetaOpId_PreloadReferences, &DlgExchangePreload, nullptr},
                         {eMetaOpId_CollectObjects, &DlgExchangeCollect, nullptr},
                     });
}

void DescribeDlgExchangeEntry(MetaClassDescription* d)
{
    using T = DlgNodeExchange::Entry;
    static MetaMemberDescription sMembers[2];
    static MetaEnumDescription sTypes[2];
    BeginDescription<T>(d, "DlgNodeExchange::Entry");
    AddMemberRows(d, sMembers,
                  {
                      {"mID", offsetof(T, mID), &GetMetaClassDescription<int32_t>},
                      {"mType", offsetof(T, mType), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
                  });
    AddDlgEnumValues(d, "mType", sTypes, {{"eNote", 2}, {"eLine", 1}});
}

void DescribeDlgNodeChore(MetaClassDescription* d)
{
    using T = DlgNodeChore;
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[2];
    BeginDlgNodeKind<T>(d, "DlgNodeChore");
    AddMemberRows(d, sMembers,
                  {
                      {"mChore", offsetof(T, mChore), &GetMetaClassDescription<Handle<Chore>>},
                      {"mPriority", offsetof(T, mPriority), &GetMetaClassDescription<int32_t>},
                      {"mLooping", offsetof(T, mLooping), &GetMetaClassDescription<bool>},
                      DlgNodeBaseRow<T>(),
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DlgNodeSerializeMembers, nullptr},
                         {eMetaOpId_PreloadReferences, &DlgChorePreload, nullptr},
                     });
}

void DescribeDlgNodeIdle(MetaClassDescription* d)
{
    using T = DlgNodeIdle;
    static MetaMemberDescription sMembers[7];
    static MetaEnumDescription sTime[2], sStyle[2];
    BeginDlgNodeKind<T>(d, "DlgNodeIdle");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mhIdle", offsetof(T, mhIdle), &GetMetaClassDescription<Handle<Chore>>},
            {"mOverrideOptionTime", offsetof(T, mOverrideOptionTime), &GetMetaClassDescription<int32_t>,
             kDlgEnumMember},
            {"mOverrideOptionStyle", offsetof(T, mOverrideOptionStyle), &GetMetaClassDescription<int32_t>,
             kDlgEnumMember},
            {"mTransitionTimeOverride", offsetof(T, mTransitionTimeOverride), &GetMetaClassDescription<float>},
            {"mTransitionStyleOverride", offsetof(T, mTransitionStyleOverride), &GetMetaClassDescription<int32_t>,
             kDlgMarked},
            {"mIdleSlot", offsetof(T, mIdleSlot), &GetMetaClassDescription<int32_t>, kDlgMarked},
        });
    AddDlgEnumValues(d, "mOverrideOptionTime", sTime, {{"eOverride", 2}, {"eUseDefaults", 1}});
    AddDlgEnumValues(d, "mOverrideOptionStyle", sStyle, {{"eOverride", 2}, {"eUseDefaults", 1}});
}

template <class T, class Member>
void DescribeDlgNodeWithOne(MetaClassDescription* d, const char* pMember, int64_t offset, uint32_t flags, bool answers4)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDlgNodeKind<T>(d, MetaTypeNameOf(MetaTypeTag<T>{}));
    AddMemberRows(d, sMembers, {DlgNodeBaseRow<T>(), {pMember, offset, &GetMetaClassDescription<Member>, flags}});
    if (answers4)
        AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &DlgNodeAnswerSuccess, nullptr}});
}

void DescribeDlgNodeText(MetaClassDescription* d)
{
    DescribeDlgNodeWithOne<DlgNodeText, LanguageResProxy>(d, "mLangResProxy", offsetof(DlgNodeText, mLangResProxy),
                                                          kDlgMarked, false);
}

void DescribeDlgNodeNotes(MetaClassDescription* d)
{
    DescribeDlgNodeWithOne<DlgNodeNotes, String>(d, "mNoteText", offsetof(DlgNodeNotes, mNoteText), kDlgMarked, true);
}

void DescribeDlgNodeStoryBoard(MetaClassDescription* d)
{
    DescribeDlgNodeWithOne<DlgNodeStoryBoard, Symbol>(d, "mStoryBoardImage",
                                                      offsetof(DlgNodeStoryBoard, mStoryBoardImage), 0, true);
}

void DescribeDlgNodeStats(MetaClassDescription* d)
{
    using T = DlgNodeStats;
    static MetaMemberDescription sMembers[5];
    static MetaEnumDescription sTypes[3];
    BeginDlgNodeKind<T>(d, "DlgNodeStats");
    AddMemberRows(d, sMembers,
                  {
                      DlgNodeBaseRow<T>(),
                      {"mStatsType", offsetof(T, mStatsType), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
                      {"mCohorts", offsetof(T, mCohorts), &GetMetaClassDescription<T::DlgChildSetCohort>, kDlgMarked},
                      {"mhImage", offsetof(T, mhImage), &GetMetaClassDescription<Handle<QXTexture>>},
                      {"mDisplayText", offsetof(T, mDisplayText), &GetMetaClassDescription<LanguageResProxy>},
                  });
    AddDlgEnumValues(d, "mStatsType", sTypes, {{"kAudienceVote", 3}, {"kExtended", 2}, {"kChoices", 1}});
}

void DescribeDlgCohort(MetaClassDescription* d)
{
    using T = DlgNodeStats::Cohort;
    static MetaMemberDescription sMembers[4];
    BeginDlgChildKind<T>(d, "DlgNodeStats::Cohort");
    AddMemberRows(d, sMembers,
                  {
                      DlgChildBaseRow<T>(),
                      {"mhImage", offsetof(T, mhImage), &GetMetaClassDescription<Handle<QXTexture>>},
                      {"mDisplayText1", offsetof(T, mDisplayText1), &GetMetaClassDescription<LanguageResProxy>},
                      {"mDisplayText2", offsetof(T, mDisplayText2), &GetMetaClassDescription<LanguageResProxy>},
                  });
}

void DescribeDlgNodeChoices(MetaClassDescription* d)
{
    using T = DlgNodeChoices;
    static MetaMemberDescription sMembers[4];
    BeginDlgNodeKind<T>(d, "DlgNodeChoices");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mChoices", offsetof(T, mChoices), &GetMetaClassDescription<DlgChildSetChoice>, kDlgMarked},
            {"mPreChoice", offsetof(T, mPreChoice), &GetMetaClassDescription<DlgChildSetChoicesChildPre>, kDlgMarked},
            {"mPostChoice", offsetof(T, mPostChoice), &GetMetaClassDescription<DlgChildSetChoicesChildPost>,
             kDlgMarked},
        });
}

void DescribeDlgChoice(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgChildKind<DlgChoice>(d, "DlgChoice");
    AddMemberRows(d, sMembers,
                  {
                      DlgChildBaseRow<DlgChoice>(),
                      {"Baseclass_DlgConditionSet", BaseOffset<DlgChoice, DlgConditionSet>(),
                       &GetMetaClassDescription<DlgConditionSet>, kDlgBase},
                  });
}

void DescribeDlgNodeCriteria(MetaClassDescription* d)
{
    using T = DlgNodeCriteria;
    static MetaMemberDescription sMembers[6];
    BeginDescription<T>(d, "DlgNodeCriteria");
    AddMemberRows(
        d, sMembers,
        {
            {"mTestType", offsetof(T, mTestType), &GetMetaClassDescription<DlgNodeCriteria_EnumTestT>},
            {"mFlagsThreshold", offsetof(T, mFlagsThreshold), &GetMetaClassDescription<DlgNodeCriteria_EnumThresholdT>},
            {"mCriteriaThreshold", offsetof(T, mCriteriaThreshold),
             &GetMetaClassDescription<DlgNodeCriteria_EnumThresholdT>},
            {"mDefaultResult", offsetof(T, mDefaultResult),
             &GetMetaClassDescription<DlgNodeCriteria_EnumDefaultResultT>},
            {"mClassFlags", offsetof(T, mClassFlags), &GetMetaClassDescription<Flags>},
            {"mClassIDs", offsetof(T, mClassIDs), &GetMetaClassDescription<Set<int>>},
        });
}

void DescribeDlgLine(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDlgDescription<DlgLine, UID::Owner>(d, "DlgLine", 0);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_UID::Owner", BaseOffset<DlgLine, UID::Owner>(), &GetMetaClassDescription<UID::Owner>, kDlgBase},
            {"Baseclass_DlgObjIDOwner", BaseOffset<DlgLine, DlgObjIDOwner>(), &GetMetaClassDescription<DlgObjIDOwner>,
             kDlgBase | kDlgMarked},
            {"mLangResProxy", offsetof(DlgLine, mLangResProxy), &GetMetaClassDescription<LanguageResProxy>},
        });
}

void DescribeDlgLineCollection(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgDescription<DlgLineCollection, UID::Generator>(d, "DlgLineCollection", 0);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Generator", BaseOffset<DlgLineCollection, UID::Generator>(),
                       &GetMetaClassDescription<UID::Generator>, kDlgBase},
                      {"mLines", offsetof(DlgLineCollection, mLines), &GetMetaClassDescription<Map<int, DlgLine>>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgNodeExchange, &DescribeDlgNodeExchange)
META_DESCRIPTION_GETTER(DlgNodeExchange::Entry, &DescribeDlgExchangeEntry)
META_DESCRIPTION_GETTER(DlgNodeChore, &DescribeDlgNodeChore)
META_DESCRIPTION_GETTER(DlgNodeIdle, &DescribeDlgNodeIdle)
META_DESCRIPTION_GETTER(DlgNodeText, &DescribeDlgNodeText)
META_DESCRIPTION_GETTER(DlgNodeNotes, &DescribeDlgNodeNotes)
META_DESCRIPTION_GETTER(DlgNodeStoryBoard, &DescribeDlgNodeStoryBoard)
META_DESCRIPTION_GETTER(DlgNodeStats, &DescribeDlgNodeStats)
META_DESCRIPTION_GETTER(DlgNodeStats::Cohort, &DescribeDlgCohort)
META_DESCRIPTION_GETTER(DlgNodeStats::DlgChildSetCohort, &DescribeDlgChildSetKind<DlgNodeStats::DlgChildSetCohort>)
META_DESCRIPTION_GETTER(DlgNodeChoices, &DescribeDlgNodeChoices)
META_DESCRIPTION_GETTER(DlgChoice, &DescribeDlgChoice)
META_DESCRIPTION_GETTER(DlgChoicesChildPre, &DescribeDlgBaseOnlyChild<DlgChoicesChildPre>)
META_DESCRIPTION_GETTER(DlgChoicesChildPost, &DescribeDlgBaseOnlyChild<DlgChoicesChildPost>)
META_DESCRIPTION_GETTER(DlgChildSetChoice, &DescribeDlgChildSetKind<DlgChildSetChoice>)
META_DESCRIPTION_GETTER(DlgChildSetChoicesChildPre, &DescribeDlgChildSetKind<DlgChildSetChoicesChildPre>)
META_DESCRIPTION_GETTER(DlgChildSetChoicesChildPost, &DescribeDlgChildSetKind<DlgChildSetChoicesChildPost>)
META_DESCRIPTION_GETTER(DlgNodeCriteria, &DescribeDlgNodeCriteria)
META_DESCRIPTION_GETTER(DlgLine, &DescribeDlgLine)
META_DESCRIPTION_GETTER(DlgLineCollection, &DescribeDlgLineCollection)

DLG_DEFINE_OWN_DESCRIPTION(DlgNodeExchange)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeChore)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeIdle)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeText)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeNotes)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeStoryBoard)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeStats)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeStats::Cohort)
DLG_DEFINE_OWN_DESCRIPTION(DlgNodeStats::DlgChildSetCohort)
DLG_CHOICES_NAMES(DLG_DEFINE_OWN_DESCRIPTION)
DLG_DEFINE_OWN_DESCRIPTION(DlgLine)
DLG_DEFINE_OWN_DESCRIPTION(DlgLineCollection)
