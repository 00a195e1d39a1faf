// The node and child kind registries, the kinds' answers, factories and chain-context types, and
// the child sets a node lists.

#include <gtest/gtest.h>

#include "DlgTestSupport.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgKindNames.h"

namespace
{
struct NodeKindCase
{
    int32_t mKind;
    const char* mpName;
    uint32_t mFlags;
    const char* mpClass;
    int32_t mChainContext; // after the factory's initialisation
};

const NodeKindCase kNodeKinds[] = {
    {15, "Cancel Choices", 0x01, "DlgNodeCancelChoices", 2},
    {1, "Choices", 0x61, "DlgNodeChoices", 2},
    {2, "Conditional", 0x62, "DlgNodeConditional", 1},
    {3, "Chore", 0x01, "DlgNodeChore", 2},
    {4, "Exchange", 0x51, "DlgNodeExchange", 2},
    {5, "Exit", 0x01, "DlgNodeExit", 2},
    {6, "Idle", 0x01, "DlgNodeIdle", 2},
    {7, "Jump", 0x02, "DlgNodeJump", 1},
    {8, "Logic", 0x01, "DlgNodeLogic", 2},
    {14, "Notes", 0x48, "DlgNodeNotes", 1},
    {17, "Marker", 0x01, "DlgNodeMarker", 2},
    {9, "Script", 0x01, "DlgNodeScript", 2},
    {10, "Sequence", 0x62, "DlgNodeSequence", 1},
    {16, "Parallel", 0x62, "DlgNodeParallel", 1},
    {11, "Start", 0x42, "DlgNodeStart", 1},
    {19, "Stats", 0x62, "DlgNodeStats", 1},
    {12, "Text", 0x54, "DlgNodeText", 3},
    {13, "Wait", 0x01, "DlgNodeWait", 2},
    {18, "StoryBoard", 0x08, "DlgNodeStoryBoard", 1},
};

TEST(DlgKindsTest, NodeRegistryListsTheNineteenKindsInRegistrationOrder)
{
    const DCArray<DlgNodeClassInfo*>& registry = DlgNodeClassInfo::Registry();
    ASSERT_EQ(registry.GetSize(), static_cast<int32_t>(std::size(kNodeKinds)));
    for (size_t i = 0; i < std::size(kNodeKinds); ++i)
    {
        const NodeKindCase& c = kNodeKinds[i];
        SCOPED_TRACE(c.mpName);
        DlgNodeClassInfo* info = registry[static_cast<int32_t>(i)];
        EXPECT_EQ(info->mKind, c.mKind);
        EXPECT_EQ(info->mName, Symbol(c.mpName));
        EXPECT_EQ(info->mFlags.mFlags, c.mFlags);
        EXPECT_EQ(DlgNodeClassInfo::FindByKind(c.mKind), info);
        EXPECT_EQ(DlgNodeClassInfo::FindByName(Symbol(c.mpName)), info);
        ASSERT_NE(info->mpPrototype, nullptr);
        EXPECT_EQ(info->mpPrototype->GetType(), c.mKind);
        EXPECT_EQ(info->mpPrototype->GetClassInfo(), info);
        EXPECT_EQ(std::string(info->mpPrototype->GetMetaClassDescription()->GetName().c_str()), c.mpClass);

        DlgNode* made = info->mpFactory->Create();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), c.mKind);
        EXPECT_EQ(made->mChainContextTypeID, c.mChainContext);
        EXPECT_EQ(made->mPrev.mRequiredCCType, c.mChainContext);
        EXPECT_EQ(made->mNext.mRequiredCCType, c.mChainContext);
        delete made;
    }
    for (int32_t missing : {0, 20, 21, 22, 100})
        EXPECT_EQ(DlgNodeClassInfo::FindByKind(missing), nullptr) << missing;
    EXPECT_EQ(DlgNodeClassInfo::FindByName(Symbol("Folder")), nullptr);
}

TEST(DlgKindsTest, NodeKindNamesMapToNumbersAndBackInAnyCase)
{
    for (const NodeKindCase& c : kNodeKinds)
    {
        SCOPED_TRACE(c.mpName);
        String lower(c.mpName), upper(c.mpName);
        lower.ToLower();
        upper.ToUpper();
        EXPECT_EQ(DlgKindSymbolToNumber(Symbol(c.mpName)), c.mKind);
        EXPECT_EQ(DlgKindSymbolToNumber(lower), c.mKind);
        EXPECT_EQ(DlgKindSymbolToNumber(upper), c.mKind);
        EXPECT_EQ(DlgKindNumberToSymbol(c.mKind), Symbol(c.mpName));
    }
    struct GroupCase
    {
        const char* mpName;
        int32_t mKind;
    };
    const GroupCase groups[] = {{"all", 22}, {"ALL", 22}, {"choices child", 23}, {"Conditional Child", 24}};
    for (const GroupCase& g : groups)
    {
        EXPECT_EQ(DlgKindSymbolToNumber(String(g.mpName)), g.mKind) << g.mpName;
        EXPECT_EQ(DlgKindNumberToSymbol(g.mKind), Symbol(g.mpName)) << g.mpName;
    }
    // Child kind names, the folder, and nothing at all name no node kind.
    for (const char* unknown : {"Choice", "Case", "Folder", "", "Choices "})
        EXPECT_EQ(DlgKindSymbolToNumber(String(unknown)), eDlgNode_NoKind) << unknown;
    for (int32_t none : {-1, 0, 20, 21, 25, 100})
        EXPECT_TRUE(DlgKindNumberToSymbol(none).IsEmpty()) << none;
}

TEST(DlgKindsTest, ChildKindNamesMapToNumbersAndBack)
{
    const DCArray<DlgChildClassInfo*>& registry = DlgChildClassInfo::Registry();
    ASSERT_GT(registry.GetSize(), 0);
    for (int32_t i = 0; i < registry.GetSize(); ++i)
    {
        const DlgChildClassInfo* info = registry[i];
        EXPECT_EQ(DlgChildKindSymbolToNumber(info->mName), info->mKind);
        EXPECT_EQ(DlgChildKindNumberToSymbol(info->mKind), info->mName);
    }
    EXPECT_EQ(DlgChildKindSymbolToNumber(Symbol("pre-choice")), 101);
    for (const char* unknown : {"Folder Child", "Choices", "", "Exit"})
        EXPECT_EQ(DlgChildKindSymbolToNumber(Symbol(unknown)), 108) << unknown;
    for (int32_t none : {0, 99, 105, 108, 1})
        EXPECT_TRUE(DlgChildKindNumberToSymbol(none).IsEmpty()) << none;
}

TEST(DlgKindsTest, ChildRegistryHoldsSevenKindsAndLeavesTheFolderChildOut)
{
    struct Case
    {
        int32_t mKind;
        const char* mpName;
        int32_t mOwner;
        const char* mpLabel;
    };
    const Case cases[] = {
        {100, "Choice", 1, "Choice:"}, {101, "Pre-Choice", 1, "Pre Choice:"}, {102, "Post-Choice", 1, "Post Choice:"},
        {104, "Case", 2, "Case:"},     {103, "Element", 10, "Element:"},      {106, "PElement", 16, "Element:"},
        {107, "Cohort", 19, ""},
    };
    const DCArray<DlgChildClassInfo*>& registry = DlgChildClassInfo::Registry();
    ASSERT_EQ(registry.GetSize(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].mpName);
        DlgChildClassInfo* info = registry[static_cast<int32_t>(i)];
        EXPECT_EQ(info->mKind, cases[i].mKind);
        EXPECT_EQ(info->mName, Symbol(cases[i].mpName));
        EXPECT_EQ(info->mOwnerKind, cases[i].mOwner);
        EXPECT_EQ(DlgChildClassInfo::FindByKind(cases[i].mKind), info);
        ASSERT_NE(info->mpPrototype, nullptr);
        EXPECT_EQ(info->mpPrototype->GetType(), cases[i].mKind);
        EXPECT_EQ(info->mpPrototype->GetClassInfo(), info);
        EXPECT_STREQ(info->mpPrototype->GetLabel().c_str(), cases[i].mpLabel);
        EXPECT_EQ(info->mpPrototype->CreateInstance(nullptr, Handle<Dlg>(), nullptr, DlgObjID()), nullptr);
    }
    EXPECT_EQ(DlgChildClassInfo::FindByKind(105), nullptr);
    DlgFolderChild folderChild;
    EXPECT_EQ(folderChild.GetType(), 105);
    EXPECT_STREQ(folderChild.GetLabel().c_str(), "Chain:");
    EXPECT_EQ(folderChild.GetClassInfo()->mKind, 0);
    EXPECT_TRUE(folderChild.GetClassInfo()->mName.IsEmpty());
    EXPECT_EQ(folderChild.GetClassInfo()->mpPrototype, nullptr);
}

TEST(DlgKindsTest, KindRecordsAreSharedByEveryNodeOfAKind)
{
    DlgNodeExchange first, second;
    DlgNodeExit exit;
    EXPECT_EQ(first.GetKindInfo(), second.GetKindInfo());
    EXPECT_NE(first.GetKindInfo(), exit.GetKindInfo());
    DlgNodeStats::Cohort cohort;
    EXPECT_EQ(cohort.GetChildKindNumber(), 107);
    EXPECT_EQ(cohort.GetKindInfo()->mName, Symbol("Cohort"));
}

TEST(DlgKindsTest, ChildSetsAreListedAppendedAndMappedByName)
{
    DlgNodeChoices choices;
    DlgNodeSequence sequence;
    DlgNodeExit exit;
    DCArray<DlgChildSet*> sets;
    EXPECT_EQ(exit.GetChildSets(sets), 0);
    EXPECT_EQ(sets.GetSize(), 0);
    sets.Push(&sequence.mElements);
    sets.Push(&sequence.mElements);
    EXPECT_EQ(choices.GetChildSets(sets), 5);
    EXPECT_EQ(sets[2], &choices.mPreChoice);
    EXPECT_EQ(sets[3], &choices.mChoices);
    EXPECT_EQ(sets[4], &choices.mPostChoice);
    EXPECT_EQ(sequence.GetChildSets(sets), 6);
    EXPECT_EQ(choices.GetDefaultChildSet(), &choices.mChoices);
    EXPECT_EQ(exit.GetDefaultChildSet(), nullptr);

    // The map runs in the unsigned order of the names' values: post, pre, choices.
    std::vector<DlgChildSet*> order;
    for (const auto& [name, set] : choices.mChildSetMap)
        order.push_back(set);
    EXPECT_EQ(order, (std::vector<DlgChildSet*>{&choices.mPostChoice, &choices.mPreChoice, &choices.mChoices}));
    EXPECT_EQ(choices.mChildSetMap[DlgKeys::kChoices], &choices.mChoices);
    EXPECT_EQ(choices.FindChildSetByChildType(GetMetaClassDescription<DlgChoicesChildPre>()), &choices.mPreChoice);
    EXPECT_EQ(choices.GetFirstPreChoice(), nullptr);
    EXPECT_TRUE(choices.RemoveChildSet(DlgKeys::kPostChoices));
    EXPECT_FALSE(choices.RemoveChildSet(DlgKeys::kPostChoices));
}

TEST(DlgKindsTest, ChildSetForKindIsTheNodesFirstOrSecondSet)
{
    DlgNodeChoices choices;
    DlgNodeConditional conditional;
    DlgNodeExit exit;
    struct Case
    {
        DlgNode* node;
        int32_t kind;
        DlgChildSet* expected;
    };
    const Case cases[] = {
        {&choices, 1, &choices.mPreChoice},
        {&choices, 2, &choices.mChoices},
        {&choices, 3, nullptr},
        {&choices, 0, nullptr},
        {&choices, -1, nullptr},
        {&conditional, 1, &conditional.mCases},
        {&conditional, 2, nullptr},
        {&exit, 1, nullptr},
        {nullptr, 1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DlgChildSet::GetChildSetForKind(c.node, c.kind), c.expected) << c.kind;
}

TEST(DlgKindsTest, ChainContextIsAdoptedOnlyFromUnspecified)
{
    DlgNodeJump jump;
    EXPECT_TRUE(jump.AdoptChainContextType(3));
    EXPECT_EQ(jump.mChainContextTypeID, 3);
    EXPECT_EQ(jump.mPrev.mRequiredCCType, 3);
    EXPECT_EQ(jump.mNext.mRequiredCCType, 3);
    DlgNodeExit exit;
    exit.SetChainContextType(2);
    EXPECT_FALSE(exit.AdoptChainContextType(3));
    EXPECT_EQ(exit.mChainContextTypeID, 2);
    EXPECT_TRUE(exit.AdoptChainContextType(2));
}

TEST(DlgKindsTest, ChildSetsFindByIdAndChainStartAndCollectIds)
{
    Dlg dialog;
    DlgNodeConditional node;
    node.mDlgObjID = E2EDialog::ID("node");
    auto* a = DlgTest::AddChildWithChain<DlgConditionalCase>(dialog, &node, node.mCases, "a");
    auto* b = DlgTest::AddChildWithChain<DlgConditionalCase>(dialog, &node, node.mCases, "b");
    int32_t index = 7;
    EXPECT_EQ(node.mCases.FindChild(b->mDlgObjID, &index), b);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(node.mCases.FindChild(E2EDialog::ID("none"), &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(node.mCases.FindChildByChainStart(a->mLink.mDlgObjID), a);
    DCArray<DlgObjID> ids;
    EXPECT_EQ(node.CollectObjectIDs(ids, true), 3);
    EXPECT_EQ(ids[0], node.mDlgObjID);
    EXPECT_EQ(ids[2], b->mDlgObjID);
    ids.Truncate(0);
    EXPECT_EQ(DlgNodeExit().CollectObjectIDs(ids, false), 0);
    Symbol name;
    EXPECT_EQ(node.FindChildSetOfChild(b->mDlgObjID, &name, &index), &node.mCases);
    EXPECT_EQ(name, DlgKeys::kCases);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(node.FindChildByName(Symbol("b")), b);
    node.UpdateChildSetParents();
    EXPECT_EQ(node.mCases.mParent.mDlgObjID, node.mDlgObjID);
}
} // namespace

// Script nodes start non-blocking; a changed default reaches only nodes made afterwards.
TEST(DlgKindsTest, ScriptNodesTakeTheBlockingDefaultWhenMade)
{
    ASSERT_FALSE(DlgNodeScript::GetBlockingDefault());
    DlgNodeScript before;
    EXPECT_FALSE(before.mbBlocking);
    DlgNodeScript::SetBlockingDefault(true);
    DlgNodeScript after;
    DlgNodeScript::SetBlockingDefault(false);
    EXPECT_TRUE(after.mbBlocking);
    EXPECT_FALSE(before.mbBlocking);
    EXPECT_FALSE(DlgNodeScript().mbBlocking);
}
