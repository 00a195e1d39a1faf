// Descriptions of the node base and the flow kinds (members in stored order; 0x10 base, 0x20
// marker, 0x40 named values):
//
//   DlgNode               Baseclass_DlgObjIDOwner (0x30), Baseclass_DlgVisibilityConditionsOwner,
//                         Baseclass_DlgObjectPropsOwner, Baseclass_TaskOwner, mPrev, mNext, mName,
//                         mFlags, mChainContextTypeID (0x20 each)                       op 74
//   DlgNodeStart          Baseclass_DlgNode, mProdReportProps
//   DlgNodeExit           Baseclass_DlgNode
//   DlgNodeMarker         Baseclass_DlgNode                                             op 4
//   DlgNodeJump           Baseclass_DlgNode, mJumpToLink (0x20), mJumpToName, mJumpTargetClass (0x40),
//                         mJumpBehavior (0x40), mChoiceTransparency, mVisibilityBehavior (0x40),
//                         mhJumpToDlg
//   DlgNodeConditional    Baseclass_DlgNode, mCases (0x20)
//   DlgNodeSequence       Baseclass_DlgNode, mElements (0x20), mPlaybackMode (0x40),
//                         mLifetimeMode (0x40), mElemUseCriteria (0x20)
//   DlgNodeParallel       Baseclass_DlgNode, mPElements (0x20), mElemUseCriteria (0x20)
//   DlgNodeLogic          Baseclass_DlgNode, mRule
//   DlgNodeWait           Baseclass_DlgNode, Baseclass_DlgConditionSet
//   DlgNodeCancelChoices  Baseclass_DlgNode, mCancelGroup (0x20)
//   DlgNodeScript         Baseclass_DlgNode, mScriptText (0x20), mbBlocking, mbExecuteOnInstanceRetire
//   cases, elements       Baseclass_DlgChild (elements: mRepeat, mPlayPosition (0x40))
//   their child sets      Baseclass_DlgChildSet

#include "dlg/Dlg.h"
#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgNodeDescriptionRows.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

int32_t DlgNodeSerializeMembers(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    return MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData) == eMetaOp_Succeed ? eMetaOp_Succeed
                                                                                              : eMetaOp_Fail;
}

int32_t DlgNodeAnswerSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgNode(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[9];
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<DlgNode, DlgObjIDOwner>(d, "DlgNode", MetaClassDescription::eFlag_Flag8);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_DlgObjIDOwner", BaseOffset<DlgNode, DlgObjIDOwner>(), &GetMetaClassDescription<DlgObjIDOwner>,
             kDlgBase | kDlgMarked},
            {"Baseclass_DlgVisibilityConditionsOwner", BaseOffset<DlgNode, DlgVisibilityConditionsOwner>(),
             &GetMetaClassDescription<DlgVisibilityConditionsOwner>, kDlgBase},
            {"Baseclass_DlgObjectPropsOwner", BaseOffset<DlgNode, DlgObjectPropsOwner>(),
             &GetMetaClassDescription<DlgObjectPropsOwner>, kDlgBase},
            {"Baseclass_TaskOwner", BaseOffset<DlgNode, TaskOwner>(), &GetMetaClassDescription<TaskOwner>, kDlgBase},
            {"mPrev", offsetof(DlgNode, mPrev), &GetMetaClassDescription<DlgNodeLink>, kDlgMarked},
            {"mNext", offsetof(DlgNode, mNext), &GetMetaClassDescription<DlgNodeLink>, kDlgMarked},
            {"mName", offsetof(DlgNode, mName), &GetMetaClassDescription<Symbol>, kDlgMarked},
            {"mFlags", offsetof(DlgNode, mFlags), &GetMetaClassDescription<Flags>, kDlgMarked},
            {"mChainContextTypeID", offsetof(DlgNode, mChainContextTypeID), &GetMetaClassDescription<int32_t>,
             kDlgMarked},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &DlgNodeSerializeMembers, nullptr}});
}

void DescribeDlgNodeStart(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgNodeKind<DlgNodeStart>(d, "DlgNodeStart");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<DlgNodeStart>(),
            {"mProdReportProps", offsetof(DlgNodeStart, mProdReportProps), &GetMetaClassDescription<PropertySet>},
        });
}

void DescribeDlgNodeJump(MetaClassDescription* d)
{
    using T = DlgNodeJump;
    static MetaMemberDescription sMembers[8];
    static MetaEnumDescription sTarget[3], sBehavior[3], sVisibility[2];
    BeginDlgNodeKind<T>(d, "DlgNodeJump");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mJumpToLink", offsetof(T, mJumpToLink), &GetMetaClassDescription<DlgNodeLink>, kDlgMarked},
            {"mJumpToName", offsetof(T, mJumpToName), &GetMetaClassDescription<Symbol>},
            {"mJumpTargetClass", offsetof(T, mJumpTargetClass), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
            {"mJumpBehavior", offsetof(T, mJumpBehavior), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
            {"mChoiceTransparency", offsetof(T, mChoiceTransparency), &GetMetaClassDescription<int32_t>},
            {"mVisibilityBehavior", offsetof(T, mVisibilityBehavior), &GetMetaClassDescription<int32_t>,
             kDlgEnumMember},
            {"mhJumpToDlg", offsetof(T, mhJumpToDlg), &GetMetaClassDescription<Handle<Dlg>>},
        });
    AddDlgEnumValues(d, "mJumpTargetClass", sTarget,
                     {{"eToName", 1}, {"eToParent", 2}, {"eToNodeAfterParentWaitNode", 3}});
    AddDlgEnumValues(d, "mJumpBehavior", sBehavior,
                     {{"eReturn", 3}, {"eJumpExecuteAndReturn", 2}, {"eJumpAndExecute", 1}});
    // Only the two behaviours the jump honours are named.
    AddDlgEnumValues(d, "mVisibilityBehavior", sVisibility, {{"eObeyVisibility", 2}, {"eIgnoreVisibility", 1}});
}

void DescribeDlgNodeConditional(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgNodeKind<DlgNodeConditional>(d, "DlgNodeConditional");
    AddMemberRows(d, sMembers,
                  {
                      DlgNodeBaseRow<DlgNodeConditional>(),
                      {"mCases", offsetof(DlgNodeConditional, mCases),
                       &GetMetaClassDescription<DlgChildSetConditionalCase>, kDlgMarked},
                  });
}

void DescribeDlgNodeSequence(MetaClassDescription* d)
{
    using T = DlgNodeSequence;
    static MetaMemberDescription sMembers[5];
    static MetaEnumDescription sPlayback[2], sLifetime[3];
    BeginDlgNodeKind<T>(d, "DlgNodeSequence");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mElements", offsetof(T, mElements), &GetMetaClassDescription<T::DlgChildSetElement>, kDlgMarked},
            {"mPlaybackMode", offsetof(T, mPlaybackMode), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
            {"mLifetimeMode", offsetof(T, mLifetimeMode), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
            {"mElemUseCriteria", offsetof(T, mElemUseCriteria), &GetMetaClassDescription<DlgNodeCriteria>, kDlgMarked},
        });
    AddDlgEnumValues(d, "mPlaybackMode", sPlayback, {{"eSequential", 1}, {"eShuffle", 2}});
    AddDlgEnumValues(d, "mLifetimeMode", sLifetime,
                     {{"eLooping", 1}, {"eSingleSequence", 2}, {"eSingleSequenceRepeatFinal", 3}});
}

void DescribeDlgNodeParallel(MetaClassDescription* d)
{
    using T = DlgNodeParallel;
    static MetaMemberDescription sMembers[3];
    BeginDlgNodeKind<T>(d, "DlgNodeParallel");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mPElements", offsetof(T, mPElements), &GetMetaClassDescription<T::DlgChildSetElement>, kDlgMarked},
            {"mElemUseCriteria", offsetof(T, mElemUseCriteria), &GetMetaClassDescription<DlgNodeCriteria>, kDlgMarked},
        });
}

void DescribeDlgNodeLogic(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgNodeKind<DlgNodeLogic>(d, "DlgNodeLogic");
    AddMemberRows(d, sMembers,
                  {
                      DlgNodeBaseRow<DlgNodeLogic>(),
                      {"mRule", offsetof(DlgNodeLogic, mRule), &GetMetaClassDescription<Rule>},
                  });
}

void DescribeDlgNodeWait(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgNodeKind<DlgNodeWait>(d, "DlgNodeWait");
    AddMemberRows(d, sMembers,
                  {
                      DlgNodeBaseRow<DlgNodeWait>(),
                      {"Baseclass_DlgConditionSet", BaseOffset<DlgNodeWait, DlgConditionSet>(),
                       &GetMetaClassDescription<DlgConditionSet>, kDlgBase},
                  });
}

void DescribeDlgNodeCancelChoices(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDlgNodeKind<DlgNodeCancelChoices>(d, "DlgNodeCancelChoices");
    AddMemberRows(d, sMembers,
                  {
                      DlgNodeBaseRow<DlgNodeCancelChoices>(),
                      {"mCancelGroup", offsetof(DlgNodeCancelChoices, mCancelGroup), &GetMetaClassDescription<int32_t>,
                       kDlgMarked},
                  });
}

void DescribeDlgNodeScript(MetaClassDescription* d)
{
    using T = DlgNodeScript;
    static MetaMemberDescription sMembers[4];
    BeginDlgNodeKind<T>(d, "DlgNodeScript");
    AddMemberRows(
        d, sMembers,
        {
            DlgNodeBaseRow<T>(),
            {"mScriptText", offsetof(T, mScriptText), &GetMetaClassDescription<String>, kDlgMarked},
            {"mbBlocking", offsetof(T, mbBlocking), &GetMetaClassDescription<bool>},
            {"mbExecuteOnInstanceRetire", offsetof(T, mbExecuteOnInstanceRetire), &GetMetaClassDescription<bool>},
        });
}

void DescribeDlgSequenceElement(MetaClassDescription* d)
{
    using T = DlgNodeSequence::Element;
    static MetaMemberDescription sMembers[3];
    static MetaEnumDescription sRepeat[8], sPosition[3];
    BeginDlgChildKind<T>(d, "DlgNodeSequence::Element");
    AddMemberRows(d, sMembers,
                  {
                      DlgChildBaseRow<T>(),
                      {"mRepeat", offsetof(T, mRepeat), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
                      {"mPlayPosition", offsetof(T, mPlayPosition), &GetMetaClassDescription<int32_t>, kDlgEnumMember},
                  });
    AddDlgEnumValues(d, "mRepeat", sRepeat,
                     {{"eOne", 2},
                      {"eTwo", 3},
                      {"eThree", 4},
                      {"eFour", 5},
                      {"eFive", 6},
                      {"eSix", 7},
                      {"eIndefinitely", 1},
                      {"eMaxPlusOne", 8, 0x20}});
    AddDlgEnumValues(d, "mPlayPosition", sPosition, {{"eUnspecified", 1}, {"eFirst", 2}, {"eLast", 3}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgNode, &DescribeDlgNode)
META_DESCRIPTION_GETTER(DlgNodeStart, &DescribeDlgNodeStart)
META_DESCRIPTION_GETTER(DlgNodeExit, &DescribeDlgBaseOnlyNode<DlgNodeExit>)
META_DESCRIPTION_GETTER(DlgNodeMarker, (&DescribeDlgBaseOnlyNode<DlgNodeMarker, true>))
META_DESCRIPTION_GETTER(DlgNodeJump, &DescribeDlgNodeJump)
META_DESCRIPTION_GETTER(DlgConditionalCase, &DescribeDlgBaseOnlyChild<DlgConditionalCase>)
META_DESCRIPTION_GETTER(DlgChildSetConditionalCase, &DescribeDlgChildSetKind<DlgChildSetConditionalCase>)
META_DESCRIPTION_GETTER(DlgNodeConditional, &DescribeDlgNodeConditional)
META_DESCRIPTION_GETTER(DlgNodeSequence, &DescribeDlgNodeSequence)
META_DESCRIPTION_GETTER(DlgNodeSequence::Element, &DescribeDlgSequenceElement)
META_DESCRIPTION_GETTER(DlgNodeSequence::DlgChildSetElement,
                        &DescribeDlgChildSetKind<DlgNodeSequence::DlgChildSetElement>)
META_DESCRIPTION_GETTER(DlgNodeParallel, &DescribeDlgNodeParallel)
META_DESCRIPTION_GETTER(DlgNodeParallel::PElement, &DescribeDlgBaseOnlyChild<DlgNodeParallel::PElement>)
META_DESCRIPTION_GETTER(DlgNodeParallel::DlgChildSetElement,
                        &DescribeDlgChildSetKind<DlgNodeParallel::DlgChildSetElement>)
META_DESCRIPTION_GETTER(DlgNodeLogic, &DescribeDlgNodeLogic)
META_DESCRIPTION_GETTER(DlgNodeWait, &DescribeDlgNodeWait)
META_DESCRIPTION_GETTER(DlgNodeCancelChoices, &DescribeDlgNodeCancelChoices)
META_DESCRIPTION_GETTER(DlgNodeScript, &DescribeDlgNodeScript)

DLG_FLOW_NODE_NAMES(DLG_DEFINE_OWN_DESCRIPTION)
