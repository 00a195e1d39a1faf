// The described member lists of the dialog classes: names, member flags and order (the stored
// order), type flags, extension and the named values of enum members.

#include <gtest/gtest.h>

#include <string>

#include "DlgTestSupport.h"
#include "dlg/DlgElemInstanceData.h"
#include "dlg/DlgNodeInstanceConditional.h"
#include "dlg/DlgNodeInstanceParallel.h"
#include "dlg/DlgObjectPropsMap.h"

namespace
{
// "name:flags" for every member in order, the flags in hex.
std::string MemberList(MetaClassDescription* d)
{
    std::string text;
    char flags[16];
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
    {
        std::snprintf(flags, sizeof flags, "%x", m->mFlags);
        text += std::string(text.empty() ? "" : " ") + m->mpName + ":" + flags;
    }
    return text;
}

struct DescriptionCase
{
    MetaClassDescription* (*mpGet)();
    const char* mpName;
    uint32_t mTypeFlags;
    const char* mpMembers;
};

const DescriptionCase kDlgDescriptions[] = {
    {&GetMetaClassDescription<DlgNodeCancelChoices>, "DlgNodeCancelChoices", 8, "Baseclass_DlgNode:10 mCancelGroup:20"},
    {&GetMetaClassDescription<DlgNodeChore>, "DlgNodeChore", 8, "mChore:0 mPriority:0 mLooping:0 Baseclass_DlgNode:10"},
    {&GetMetaClassDescription<DlgNodeConditional>, "DlgNodeConditional", 8, "Baseclass_DlgNode:10 mCases:20"},
    {&GetMetaClassDescription<DlgNodeExchange>, "DlgNodeExchange", 8,
     "mPriority:0 mhChore:0 Baseclass_DlgNode:10 mEntries:20"},
    {&GetMetaClassDescription<DlgNodeExit>, "DlgNodeExit", 8, "Baseclass_DlgNode:10"},
    {&GetMetaClassDescription<DlgNodeIdle>, "DlgNodeIdle", 8,
     "Baseclass_DlgNode:10 mhIdle:0 mOverrideOptionTime:40 mOverrideOptionStyle:40 mTransitionTimeOverride:0 "
     "mTransitionStyleOverride:20 mIdleSlot:20"},
    {&GetMetaClassDescription<DlgNodeJump>, "DlgNodeJump", 8,
     "Baseclass_DlgNode:10 mJumpToLink:20 mJumpToName:0 mJumpTargetClass:40 mJumpBehavior:40 "
     "mChoiceTransparency:0 mVisibilityBehavior:40 mhJumpToDlg:0"},
    {&GetMetaClassDescription<DlgNodeLogic>, "DlgNodeLogic", 8, "Baseclass_DlgNode:10 mRule:0"},
    {&GetMetaClassDescription<DlgNodeMarker>, "DlgNodeMarker", 8, "Baseclass_DlgNode:10"},
    {&GetMetaClassDescription<DlgNodeNotes>, "DlgNodeNotes", 8, "Baseclass_DlgNode:10 mNoteText:20"},
    {&GetMetaClassDescription<DlgNodeParallel>, "DlgNodeParallel", 8,
     "Baseclass_DlgNode:10 mPElements:20 mElemUseCriteria:20"},
    {&GetMetaClassDescription<DlgNodeScript>, "DlgNodeScript", 8,
     "Baseclass_DlgNode:10 mScriptText:20 mbBlocking:0 mbExecuteOnInstanceRetire:0"},
    {&GetMetaClassDescription<DlgNodeSequence>, "DlgNodeSequence", 8,
     "Baseclass_DlgNode:10 mElements:20 mPlaybackMode:40 mLifetimeMode:40 mElemUseCriteria:20"},
    {&GetMetaClassDescription<DlgNodeStart>, "DlgNodeStart", 8, "Baseclass_DlgNode:10 mProdReportProps:0"},
    {&GetMetaClassDescription<DlgNodeStats>, "DlgNodeStats", 8,
     "Baseclass_DlgNode:10 mStatsType:40 mCohorts:20 mhImage:0 mDisplayText:0"},
    {&GetMetaClassDescription<DlgNodeStoryBoard>, "DlgNodeStoryBoard", 8, "Baseclass_DlgNode:10 mStoryBoardImage:0"},
    {&GetMetaClassDescription<DlgNodeText>, "DlgNodeText", 8, "Baseclass_DlgNode:10 mLangResProxy:20"},
    {&GetMetaClassDescription<DlgNodeWait>, "DlgNodeWait", 8, "Baseclass_DlgNode:10 Baseclass_DlgConditionSet:10"},
    {&GetMetaClassDescription<DlgNodeChoices>, "DlgNodeChoices", 8,
     "Baseclass_DlgNode:10 mChoices:20 mPreChoice:20 mPostChoice:20"},
    {&GetMetaClassDescription<DlgNodeStats::Cohort>, "DlgNodeStats::Cohort", 8,
     "Baseclass_DlgChild:10 mhImage:0 mDisplayText1:0 mDisplayText2:0"},
    {&GetMetaClassDescription<DlgNodeSequence::Element>, "DlgNodeSequence::Element", 8,
     "Baseclass_DlgChild:10 mRepeat:40 mPlayPosition:40"},
    {&GetMetaClassDescription<DlgNodeParallel::PElement>, "DlgNodeParallel::PElement", 8, "Baseclass_DlgChild:10"},
    {&GetMetaClassDescription<DlgConditionalCase>, "DlgConditionalCase", 8, "Baseclass_DlgChild:10"},
    {&GetMetaClassDescription<DlgChoice>, "DlgChoice", 8, "Baseclass_DlgChild:10 Baseclass_DlgConditionSet:10"},
    {&GetMetaClassDescription<DlgChoicesChildPre>, "DlgChoicesChildPre", 8, "Baseclass_DlgChild:10"},
    {&GetMetaClassDescription<DlgChoicesChildPost>, "DlgChoicesChildPost", 8, "Baseclass_DlgChild:10"},
    {&GetMetaClassDescription<DlgFolderChild>, "DlgFolderChild", 0, "Baseclass_DlgChild:10"},
    {&GetMetaClassDescription<DlgChildSetConditionalCase>, "DlgChildSetConditionalCase", 0, "Baseclass_DlgChildSet:10"},
    {&GetMetaClassDescription<DlgNodeStats::DlgChildSetCohort>, "DlgNodeStats::DlgChildSetCohort", 0,
     "Baseclass_DlgChildSet:10"},
    {&GetMetaClassDescription<DlgCondition>, "DlgCondition", 8, "Baseclass_DlgObjIDOwner:30"},
    {&GetMetaClassDescription<DlgConditionRule>, "DlgConditionRule", 0, "Baseclass_DlgCondition:10 mRule:0"},
    {&GetMetaClassDescription<DlgConditionTime>, "DlgConditionTime", 0,
     "Baseclass_DlgCondition:10 mDurationClass:40 mSeconds:0"},
    {&GetMetaClassDescription<DlgConditionInput>, "DlgConditionInput", 0, "Baseclass_DlgCondition:10"},
    {&GetMetaClassDescription<DlgNodeCriteria>, "DlgNodeCriteria", 0,
     "mTestType:0 mFlagsThreshold:0 mCriteriaThreshold:0 mDefaultResult:0 mClassFlags:0 mClassIDs:0"},
    {&GetMetaClassDescription<DlgNodeExchange::Entry>, "DlgNodeExchange::Entry", 0, "mID:0 mType:40"},
    {&GetMetaClassDescription<DlgNode>, "DlgNode", 8,
     "Baseclass_DlgObjIDOwner:30 Baseclass_DlgVisibilityConditionsOwner:10 Baseclass_DlgObjectPropsOwner:10 "
     "Baseclass_TaskOwner:10 mPrev:20 mNext:20 mName:20 mFlags:20 mChainContextTypeID:20"},
    {&GetMetaClassDescription<DlgChild>, "DlgChild", 8,
     "Baseclass_DlgChainHead:30 mName:0 Baseclass_DlgVisibilityConditionsOwner:10 "
     "Baseclass_DlgObjectPropsOwner:10 mParent:20"},
    {&GetMetaClassDescription<DlgChildSet>, "DlgChildSet", 0, "mChildren:20 mParent:20"},
    {&GetMetaClassDescription<DlgFolder>, "DlgFolder", 8,
     "Baseclass_DlgObjIDOwner:30 Baseclass_DlgObjectPropsOwner:10 Baseclass_DlgChildSet:30 Baseclass_TaskOwner:10 "
     "mName:0 mProdReportProps:0"},
    {&GetMetaClassDescription<DlgNodeLink>, "DlgNodeLink", 0, "Baseclass_DlgObjIDOwner:10 mRequiredCCType:0"},
    {&GetMetaClassDescription<DlgChainHead>, "DlgChainHead", 0, "Baseclass_DlgObjIDOwner:10 mLink:0"},
    {&GetMetaClassDescription<DlgObjIDOwner>, "DlgObjIDOwner", 0, "mDlgObjID:20"},
    {&GetMetaClassDescription<DlgLine>, "DlgLine", 0,
     "Baseclass_UID::Owner:10 Baseclass_DlgObjIDOwner:30 mLangResProxy:0"},
    {&GetMetaClassDescription<DlgLineCollection>, "DlgLineCollection", 0, "Baseclass_UID::Generator:10 mLines:0"},
    {&GetMetaClassDescription<DlgVisibilityConditions>, "DlgVisibilityConditions", 8,
     "mbDiesOff:0 mFlags:20 mDownstreamVisCond:0 mScriptVisCond:0"},
    {&GetMetaClassDescription<DlgObjectProps>, "DlgObjectProps", 8, "mFlags:20"},
    {&GetMetaClassDescription<TaskOwner>, "TaskOwner", 0, "mTaskID:20"},
    {&GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>, "DlgObjectPropsMap::GroupDefinition", 8,
     "Baseclass_UID::Owner:10 mGroupCat:0 mVer:0 mhProps:0"},
    {&GetMetaClassDescription<DlgObjectPropsMap>, "DlgObjectPropsMap", 0, ""},
    {&GetMetaClassDescription<DlgSequenceElemInstanceData>, "DlgNodeInstanceSequence::ElemInstanceData", 0,
     "mElemID:0 miCurNumUsesRemaining:0"},
    {&GetMetaClassDescription<DlgParallelElemInstanceData>, "DlgNodeInstanceParallel::ElemInstanceData", 0,
     "mElemID:0"},
    {&GetMetaClassDescription<Dlg>, "Dlg", 8,
     "Baseclass_DlgObjIDOwner:30 Baseclass_TaskOwner:10 mName:20 mVersion:20 mDefFolderID:20 mLangDB:20 "
     "mProjectID:20 mResourceLocationID:20 mChronology:0 mFlags:20 mDependencies:20 mProdReportProps:0 "
     "mJiraRecordManager:20 mbHasToolOnlyData:20"},
};

TEST(DlgDescriptionTest, MemberListsFollowTheStoredOrder)
{
    for (const DescriptionCase& c : kDlgDescriptions)
    {
        SCOPED_TRACE(c.mpName);
        MetaClassDescription* d = c.mpGet();
        EXPECT_STREQ(d->GetName().c_str(), c.mpName);
        EXPECT_EQ(d->mFlags & 0xFF, c.mTypeFlags);
        EXPECT_EQ(MemberList(d), c.mpMembers);
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d);
    }
    EXPECT_STREQ(GetMetaClassDescription<Dlg>()->mpExt, "dlog");
}

TEST(DlgDescriptionTest, EnumMembersNameTheirValues)
{
    struct Case
    {
        MetaClassDescription* (*mpGet)();
        const char* mpMember;
        const char* mpValues;
    };
    const Case cases[] = {
        {&GetMetaClassDescription<DlgConditionTime>, "mDurationClass", "eIndefinitely=2 eTimed=1"},
        {&GetMetaClassDescription<DlgNodeJump>, "mJumpTargetClass",
         "eToName=1 eToParent=2 eToNodeAfterParentWaitNode=3"},
        {&GetMetaClassDescription<DlgNodeJump>, "mVisibilityBehavior", "eObeyVisibility=2 eIgnoreVisibility=1"},
        {&GetMetaClassDescription<DlgNodeSequence::Element>, "mRepeat",
         "eOne=2 eTwo=3 eThree=4 eFour=5 eFive=6 eSix=7 eIndefinitely=1 eMaxPlusOne=8!"},
        {&GetMetaClassDescription<DlgNodeStats>, "mStatsType", "kAudienceVote=3 kExtended=2 kChoices=1"},
        {&GetMetaClassDescription<DlgNodeExchange::Entry>, "mType", "eNote=2 eLine=1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpMember);
        MetaMemberDescription* member = c.mpGet()->FindMember(c.mpMember);
        ASSERT_NE(member, nullptr);
        std::string text;
        for (MetaEnumDescription* e = member->mpEnumDescriptions; e != nullptr; e = e->mpNext)
            text += std::string(text.empty() ? "" : " ") + e->mpEnumName + "=" + std::to_string(e->mEnumIntValue) +
                    (e->mFlags & 0x20 ? "!" : "");
        EXPECT_EQ(text, c.mpValues);
    }
}

TEST(DlgDescriptionTest, AbstractClassesCreateNothingAndConcreteOnesCastToThemselves)
{
    for (MetaClassDescription* abstract :
         {GetMetaClassDescription<DlgNode>(), GetMetaClassDescription<DlgChild>(),
          GetMetaClassDescription<DlgChildSet>(), GetMetaClassDescription<DlgCondition>()})
        EXPECT_EQ(abstract->New(), nullptr) << abstract->GetName().c_str();
    DlgNodeWait wait;
    void* object = static_cast<DlgNode*>(&wait);
    MetaClassDescription* type = GetMetaClassDescription<DlgNode>();
    type->CastToConcreteObject(&object, &type);
    EXPECT_EQ(object, &wait);
    EXPECT_EQ(type, GetMetaClassDescription<DlgNodeWait>());
    DlgNodeSequence::Element element;
    object = static_cast<DlgChild*>(&element);
    type = GetMetaClassDescription<DlgChild>();
    type->CastToConcreteObject(&object, &type);
    EXPECT_EQ(type, GetMetaClassDescription<DlgNodeSequence::Element>());
}

TEST(DlgDescriptionTest, FreshIdsRenewOwnIdsAndKeepLinkTargets)
{
    DlgChainHead head(false);
    head.mLink.mDlgObjID = E2EDialog::ID("first");
    MetaClassDescription* type = GetMetaClassDescription<DlgChainHead>();
    EXPECT_EQ(PerformMetaOperation(&head, type, nullptr, eMetaOpId_RenewIDs, &MetaOperation_RenewIDs_Default, nullptr),
              eMetaOp_Succeed);
    EXPECT_FALSE(head.mDlgObjID.IsNull());
    EXPECT_EQ(head.mLink.mDlgObjID, E2EDialog::ID("first"));
    DlgChainHead other(true);
    EXPECT_NE(other.mDlgObjID, head.mDlgObjID);
    EXPECT_NE(DlgObjID(), DlgObjID(Symbol()));
    EXPECT_TRUE(DlgObjIDLess()(DlgObjID(Symbol(0x7FFFFFFFFFFFFFFFull)), DlgObjID(Symbol(0x8000000000000000ull))));
}
} // namespace

namespace
{
TEST(DlgDescriptionTest, PointerContainersForgetTheirElementsWithoutDeletingThem)
{
    DlgNodeExit exit;
    DCArray<Ptr<DlgNode>> nodes;
    nodes.Push(Ptr<DlgNode>(&exit));
    ContainerInterface& asContainer = nodes;
    asContainer.ClearElements();
    EXPECT_EQ(nodes.GetSize(), 0);
    EXPECT_EQ(exit.GetType(), eDlgNode_Exit);

    DlgChoice first;
    DlgChoice second;
    Set<Ptr<DlgChild>> children;
    children.insert(Ptr<DlgChild>(&first));
    children.insert(Ptr<DlgChild>(&second));
    ContainerInterface& asSet = children;
    asSet.RemoveElement(2);
    EXPECT_EQ(children.size(), 2u);
    asSet.RemoveElement(0);
    EXPECT_EQ(children.size(), 1u);

    for (const char* name :
         {"DCArray<Ptr<DlgNode>>", "DCArray<Ptr<DlgObjectPropsMap::GroupDefinition>>",
          "Set<Ptr<DlgChildSet>,less<Ptr<DlgChildSet>>>", "DCArray<DlgNodeInstanceSequence::ElemInstanceData>"})
    {
        MetaClassDescription* d = FindMetaClassDescription(Symbol(name));
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->mFlags & 0x100, 0x100u) << name;
    }
}
} // namespace

namespace
{
// The branching nodes' run-time containers: the conditional's case instances by case id and the
// parallel's element instances with their executors, described like every engine container.
TEST(DlgDescriptionTest, BranchingRunTimeContainersAreDescribedOverTheirElements)
{
    Map<DlgObjID, Ptr<DlgConditionalCaseInstance>, DlgObjIDLess> cases;
    DCArray<Ptr<DlgNodeInstanceParallel::ElemInstance>> elems;
    DCArray<Ptr<DlgExecutor>> executors;
    const struct
    {
        const char* mpName;
        const ContainerInterface& mContainer;
        MetaClassDescription* mpKey;
    } kCases[] = {
        {"Map<DlgObjID,Ptr<DlgConditionalCaseInstance>,DlgObjIDLess>", cases, GetMetaClassDescription<DlgObjID>()},
        {"DCArray<Ptr<DlgNodeInstanceParallel::ElemInstance>>", elems, nullptr},
        {"DCArray<Ptr<DlgExecutor>>", executors, nullptr},
    };
    for (const auto& c : kCases)
    {
        MetaClassDescription* d = FindMetaClassDescription(Symbol(c.mpName));
        ASSERT_NE(d, nullptr) << c.mpName;
        EXPECT_EQ(d->mFlags & 0x100, 0x100u) << c.mpName;
        EXPECT_EQ(c.mContainer.GetMetaClassDescription(), d) << c.mpName;
        EXPECT_EQ(c.mContainer.GetContainerDataClassDescription(), GetMetaClassDescription<Ptr<PtrBase>>()) << c.mpName;
        if (c.mpKey != nullptr)
        {
            EXPECT_EQ(c.mContainer.GetContainerKeyClassDescription(), c.mpKey) << c.mpName;
        }
        for (int32_t op : {74, 75, 15, 9})
            EXPECT_NE(d->GetOperation(op), nullptr) << c.mpName << " operation " << op;
        ASSERT_NE(d->mpFirstMember, nullptr) << c.mpName;
        EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_ContainerInterface") << c.mpName;
    }
}
} // namespace
