// Lookups and walks over the sample game's dialog: chains, paths, collections, jump targets, and
// what malformed links do to them.

#include <gtest/gtest.h>

#include <vector>

#include "DlgTestSupport.h"
#include "support/ConsoleCapture.h"

namespace
{
class DlgLookupTest : public ::testing::Test
{
protected:
    // The lookups run on the sample dialog as read back from its stored form.
    void SetUp() override
    {
        Dlg built;
        E2EDialog::Build(built);
        ASSERT_EQ(DlgTest::Read(DlgTest::Write(built), mDialog), eMetaOp_Succeed);
    }

    DlgObjID Id(const char* name) const { return E2EDialog::ID(name); }
    std::vector<std::string> Names(const DCArray<DlgNode*>& nodes) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < nodes.GetSize(); ++i)
        {
            for (const char* name : {"S", "C", "W", "X", "EA", "CH", "SA", "J", "EB", "SB", "J2"})
                if (nodes[i]->mName == Symbol(name))
                    names.push_back(name);
        }
        return names;
    }

    Dlg mDialog;
};

TEST_F(DlgLookupTest, ChainFirstNodeClimbsOutOfNestedChains)
{
    struct Case
    {
        const char* mpFrom;
        const char* mpFirst; // null: none
    };
    const Case cases[] = {{"SA", "S"},         {"J2", "S"}, {"A", "S"}, {"S", "S"}, {"X", "S"}, {"Main.chain", nullptr},
                          {"nothing", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpFrom);
        DlgNode* first = mDialog.FindChainFirstNode(Id(c.mpFrom));
        if (c.mpFirst == nullptr)
            EXPECT_EQ(first, nullptr);
        else
            EXPECT_EQ(first, mDialog.FindNodeByName(Symbol(c.mpFirst)));
    }
}

TEST_F(DlgLookupTest, ABrokenPrevLinkIsReportedOnEveryCall)
{
    mDialog.FindNodeByName(Symbol("CH"))->mPrev.mDlgObjID = Id("gone");
    ConsoleCapture capture;
    for (int call = 1; call <= 2; ++call)
    {
        EXPECT_EQ(mDialog.FindChainFirstNode(Id("SA")), nullptr);
        EXPECT_EQ(capture.TextsOf("Dlg").size(), static_cast<size_t>(call));
    }
    // A cycle of mPrev links ends at the step limit, reported as well.
    mDialog.FindNodeByName(Symbol("CH"))->mPrev.mDlgObjID = Id("SA");
    EXPECT_EQ(mDialog.FindChainFirstNode(Id("SA")), nullptr);
    EXPECT_EQ(capture.TextsOf("Dlg").size(), 3u);
}

TEST_F(DlgLookupTest, PathsRunFromTheDialogThroughFoldersChainsAndChildren)
{
    DCArray<DlgObjID> path;
    ASSERT_TRUE(mDialog.FindPath(path, Id("SA")));
    const char* expected[] = {"dialog", "Main", "S", "C", "A", "EA", "CH", "SA"};
    ASSERT_EQ(path.GetSize(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < path.GetSize(); ++i)
        EXPECT_EQ(path[i], Id(expected[i])) << expected[i];
    path.Truncate(0);
    ASSERT_TRUE(mDialog.FindPath(path, Id("X")));
    EXPECT_EQ(path.GetSize(), 6);
    path.Truncate(0);
    EXPECT_FALSE(mDialog.FindPath(path, Id("Main.chain")));
    EXPECT_EQ(path.GetSize(), 0);
    path.Truncate(0);
    EXPECT_TRUE(mDialog.FindPath(path, Id("Main")));
    EXPECT_EQ(path.GetSize(), 2);
}

// The path search as a plain recursion: depth first, a node's children (in its child sets' order)
// before its next node, a child's first node after the child, each id stepped into costing one step
// of the budget; the search ends, unanswered, once the budget is spent.
bool ReferencePathDown(const Dlg& dialog, std::vector<DlgObjID>& path, const DlgObjID& target, int32_t& budget)
{
    if (path.back() == target)
        return true;
    DCArray<DlgObjID> next;
    if (DlgNode* node = dialog.FindNode(path.back()))
    {
        node->CollectObjectIDs(next, false);
        if (!node->mNext.IsNull())
            next.Push(node->mNext.mDlgObjID);
    }
    else if (DlgChild* child = dialog.FindChild(path.back()))
    {
        next.Push(child->mLink.mDlgObjID);
    }
    for (int32_t i = 0; i < next.GetSize(); ++i)
    {
        if (--budget < 0)
            return false;
        path.push_back(next[i]);
        if (ReferencePathDown(dialog, path, target, budget))
            return true;
        path.pop_back();
    }
    return false;
}

// From the dialog through each folder's chains, as FindPath starts.
bool ReferencePath(const Dlg& dialog, std::vector<DlgObjID>& path, const DlgObjID& target)
{
    int32_t budget = 2 * dialog.GetStepLimit();
    path.assign(1, dialog.mDlgObjID);
    if (dialog.mDlgObjID == target)
        return true;
    for (int32_t f = 0; f < dialog.GetNumFolders(); ++f)
    {
        DlgFolder* folder = dialog.GetFolder(f);
        path.push_back(folder->mDlgObjID);
        if (folder->mDlgObjID == target)
            return true;
        for (int32_t i = 0; i < folder->GetNumChildren(); ++i)
        {
            path.push_back(folder->GetChild(i)->mLink.mDlgObjID);
            if (ReferencePathDown(dialog, path, target, budget))
                return true;
            path.pop_back();
        }
        path.pop_back();
    }
    path.clear();
    return false;
}

TEST_F(DlgLookupTest, EveryObjectsPathIsTheFirstOfADepthFirstSearchWithinTheBudget)
{
    // Every node and child as target, and an id of nothing, in the dialog as read and with links
    // that make cycles (the budget then ends searches that go round them).
    struct Case
    {
        const char* mpNode; // null: the dialog as read
        const char* mpNext;
    };
    const Case cases[] = {{nullptr, nullptr}, {"J", "EA"}, {"X", "S"}, {"SB", "C"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpNode != nullptr ? c.mpNode : "as read");
        SetUp();
        if (c.mpNode != nullptr)
            mDialog.FindNodeByName(Symbol(c.mpNode))->mNext.mDlgObjID = Id(c.mpNext);
        DCArray<DlgObjID> targets;
        targets.Push(Id("nowhere"));
        for (int32_t n = 0; n < mDialog.GetNumNodes(); ++n)
        {
            targets.Push(mDialog.GetNode(n)->mDlgObjID);
            mDialog.GetNode(n)->CollectObjectIDs(targets, false);
        }
        int32_t found = 0;
        for (int32_t t = 0; t < targets.GetSize(); ++t)
        {
            SCOPED_TRACE(t);
            std::vector<DlgObjID> expected;
            const bool reachable = ReferencePath(mDialog, expected, targets[t]);
            DCArray<DlgObjID> path;
            ASSERT_EQ(mDialog.FindPath(path, targets[t]), reachable);
            ASSERT_EQ(path.GetSize(), static_cast<int32_t>(expected.size()));
            for (int32_t i = 0; i < path.GetSize(); ++i)
                EXPECT_EQ(path[i], expected[static_cast<size_t>(i)]) << i;
            found += reachable ? 1 : 0;
        }
        // As read, every object but "nowhere" is found; a cycle spends the budget before some.
        if (c.mpNode == nullptr)
            EXPECT_EQ(found, targets.GetSize() - 1);
        else
            EXPECT_GT(found, 0);
    }
}

TEST_F(DlgLookupTest, CollectNodesWalksChildrenBeforeTheNextNode)
{
    DCArray<DlgNode*> nodes;
    mDialog.CollectNodes(nodes, eDlgNode_AnyNode);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"S", "C", "EA", "CH", "SA", "J", "EB", "SB", "J2", "W", "X"}));
    mDialog.CollectNodes(nodes, eDlgNode_Exchange);
    EXPECT_EQ(Names(nodes), (std::vector<std::string>{"EA", "EB"}));
    mDialog.CollectNodes(nodes, eDlgNode_Stats);
    EXPECT_EQ(nodes.GetSize(), 0);
}

TEST_F(DlgLookupTest, WalksEndAtTheStepLimitOnACycle)
{
    // J's next leads back to EA: the chain of choice A becomes a cycle.
    mDialog.FindNodeByName(Symbol("J"))->mNext.mDlgObjID = Id("EA");
    DCArray<DlgNode*> nodes;
    mDialog.CollectNodes(nodes, eDlgNode_AnyNode);
    EXPECT_LE(nodes.GetSize(), mDialog.GetStepLimit());
    EXPECT_EQ(mDialog.GetLastNodeID(Id("EA")).IsNull(), false);
    DCArray<DlgObjID> path;
    EXPECT_FALSE(mDialog.FindPath(path, Id("nowhere")));
    EXPECT_TRUE(mDialog.HasChainCycle());
}

TEST_F(DlgLookupTest, AChainCycleIsAWalkThatComesBackToItself)
{
    struct Case
    {
        const char* mpNode; // null: the dialog as read
        const char* mpNext;
        bool mbCycle;
    };
    // Joining another chain (which ends) is no cycle; coming back to a node of the same walk is.
    const Case cases[] = {{nullptr, nullptr, false}, {"SB", "EA", false}, {"J", "EA", true},
                          {"X", "X", true},          {"X", "S", true},    {"SA", "SB", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpNode != nullptr ? c.mpNode : "as read");
        SetUp();
        if (c.mpNode != nullptr)
            mDialog.FindNodeByName(Symbol(c.mpNode))->mNext.mDlgObjID = Id(c.mpNext);
        EXPECT_EQ(mDialog.HasChainCycle(), c.mbCycle);
    }
}

TEST_F(DlgLookupTest, JumpsTargetTheNodeAfterTheirParentsWaitNode)
{
    for (const char* jump : {"J", "J2"})
    {
        SCOPED_TRACE(jump);
        auto* node = static_cast<DlgNodeJump*>(mDialog.FindNodeByName(Symbol(jump)));
        EXPECT_EQ(node->FindJumpTargetIn(mDialog), Id("X"));
    }
    auto* j = static_cast<DlgNodeJump*>(mDialog.FindNodeByName(Symbol("J")));
    struct Case
    {
        int32_t mClass;
        const char* mpName;
        const char* mpTarget; // null: no target
    };
    const Case cases[] = {
        {DlgNodeJump::eToName, "", nullptr},
        {DlgNodeJump::eToName, "W", "W"},
        {DlgNodeJump::eToName, "none", nullptr},
        {DlgNodeJump::eToParent, "", "C"},
        {9, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mClass);
        j->mJumpTargetClass = c.mClass;
        j->mJumpToName = Symbol(c.mpName);
        const DlgObjID target = j->FindJumpTargetIn(mDialog);
        EXPECT_EQ(target, c.mpTarget != nullptr ? Id(c.mpTarget) : DlgObjID());
    }
    // Without a wait node in the parent chain there is no target.
    j->mJumpTargetClass = DlgNodeJump::eToNodeAfterParentWaitNode;
    mDialog.FindNodeByName(Symbol("C"))->mNext.mDlgObjID = Id("X");
    EXPECT_TRUE(j->FindJumpTargetIn(mDialog).IsNull());
}

TEST_F(DlgLookupTest, ChildrenOwnersAndNeighboursResolveById)
{
    EXPECT_EQ(mDialog.GetParentNodeID(Id("A")), Id("C"));
    EXPECT_TRUE(mDialog.GetParentNodeID(Id("Main.chain")).IsNull());
    EXPECT_EQ(mDialog.FindChild(Id("B"))->mName, Symbol("B"));
    EXPECT_EQ(mDialog.FindChild(Id("Main.chain"))->GetType(), eDlgChild_FolderChild);
    EXPECT_EQ(mDialog.FindChildByName(Symbol("B")), mDialog.FindChild(Id("B")));
    EXPECT_EQ(mDialog.FindChainHead(Id("SA")), mDialog.FindChild(Id("A")));
    EXPECT_EQ(mDialog.FindChainHead(Id("C")), mDialog.FindChild(Id("Main.chain")));
    EXPECT_EQ(mDialog.FindChildLinkingTo(Id("EB")), mDialog.FindChild(Id("B")));
    EXPECT_EQ(mDialog.FindChildLinkingTo(Id("SB")), nullptr);
    EXPECT_EQ(mDialog.GetNextID(Id("A")), Id("EA"));
    EXPECT_EQ(mDialog.GetNextID(Id("S")), Id("C"));
    EXPECT_EQ(mDialog.GetLastNodeID(Id("S")), Id("X"));
    EXPECT_EQ(mDialog.GetLastNodeID(Id("X")), Id("X"));
    EXPECT_EQ(mDialog.FindNodeInChain(Id("SA"), Id("A"), Id("J")), mDialog.FindNode(Id("SA")));
    EXPECT_EQ(mDialog.FindNodeInChain(Id("J"), Id("A"), Id("SA")), nullptr);
    EXPECT_EQ(mDialog.FindFolderOfChainStart(Id("S")), mDialog.GetFolder(0));
    EXPECT_EQ(mDialog.FindFolderByName(String("Main")), mDialog.GetDefaultFolder());
    EXPECT_EQ(mDialog.GetObjectDescription(Id("A")), GetMetaClassDescription<DlgChoice>());
    EXPECT_EQ(mDialog.GetObjectDescription(Id("dialog")), GetMetaClassDescription<Dlg>());
    EXPECT_EQ(mDialog.ClassifyDownstream(Id("S")), eDlgChainContext_Action);
    EXPECT_EQ(mDialog.ClassifyDownstream(Id("nothing")), eDlgChainContext_Unspecified);
    Set<DlgObjID, DlgObjIDLess> children;
    mDialog.GetChildIDs(Id("C"), children);
    EXPECT_EQ(children.size(), 2u);
}

TEST_F(DlgLookupTest, AReadEntersNodesNamesAndChildrenAsARebuildOfTheTablesDoes)
{
    // Every id, name and child the read dialog holds, as its tables answer for them.
    struct Answers
    {
        std::vector<DlgNode*> mById;
        std::vector<DlgNode*> mByName;
        std::vector<DlgChild*> mChildren;
        std::vector<DlgObjID> mChildOwners;
        int32_t mStepLimit = 0;
        bool mbCycle = false;
    };
    const auto answers = [this]() {
        Answers out;
        Set<DlgChild*> children;
        for (int32_t n = 0; n < mDialog.GetNumNodes(); ++n)
        {
            DlgNode* node = mDialog.GetNode(n);
            out.mById.push_back(mDialog.FindNode(node->mDlgObjID));
            out.mByName.push_back(mDialog.FindNodeByName(node->mName));
            children.clear();
            node->CollectChildren(children);
            for (DlgChild* child : children)
            {
                out.mChildren.push_back(mDialog.FindChild(child->mDlgObjID));
                out.mChildOwners.push_back(mDialog.GetParentNodeID(child->mDlgObjID));
            }
        }
        for (int32_t f = 0; f < mDialog.GetNumFolders(); ++f)
        {
            for (int32_t i = 0; i < mDialog.GetFolder(f)->GetNumChildren(); ++i)
                out.mChildren.push_back(mDialog.FindChild(mDialog.GetFolder(f)->GetChild(i)->mDlgObjID));
        }
        out.mStepLimit = mDialog.GetStepLimit();
        out.mbCycle = mDialog.HasChainCycle();
        return out;
    };
    const Answers read = answers();
    ASSERT_GT(read.mById.size(), 5u);
    ASSERT_GE(read.mChildren.size(), 3u);
    for (size_t n = 0; n < read.mById.size(); ++n)
        EXPECT_EQ(read.mById[n], mDialog.GetNode(static_cast<int32_t>(n)));
    for (DlgChild* child : read.mChildren)
        EXPECT_NE(child, nullptr);

    mDialog.RebuildIDTables();
    const Answers rebuilt = answers();
    EXPECT_EQ(rebuilt.mById, read.mById);
    EXPECT_EQ(rebuilt.mByName, read.mByName);
    EXPECT_EQ(rebuilt.mChildren, read.mChildren);
    EXPECT_EQ(rebuilt.mChildOwners, read.mChildOwners);
    EXPECT_EQ(rebuilt.mStepLimit, read.mStepLimit);
    EXPECT_FALSE(read.mbCycle);
    EXPECT_FALSE(rebuilt.mbCycle);
}

TEST_F(DlgLookupTest, ADuplicatedNameKeepsTheFirstNodeAndIsReportedOnce)
{
    // A name no other case uses: reports are kept for the whole process.
    DlgNode* first = E2EDialog::AddNode<DlgNodeExit>(mDialog, "twice named", nullptr, nullptr);
    E2EDialog::AddNode<DlgNodeExit>(mDialog, "twice named", nullptr, nullptr)->mDlgObjID = Id("other");
    ConsoleCapture capture;
    EXPECT_EQ(mDialog.FindNodeByName(Symbol("twice named")), first);
    EXPECT_EQ(mDialog.FindNodeByName(Symbol("twice named")), first);
    EXPECT_EQ(capture.TextsOf("Dlg").size(), 1u);
}

TEST_F(DlgLookupTest, DeletingAFolderRemovesItsEntry)
{
    mDialog.AddFolder(Symbol("Second"), Id("Second"), false);
    mDialog.AddFolder(Symbol("Third"), DlgObjID(), true);
    ASSERT_EQ(mDialog.GetNumFolders(), 3);
    EXPECT_FALSE(mDialog.GetFolder(2)->mDlgObjID.IsNull());
    mDialog.DeleteFolderAt(1);
    EXPECT_EQ(mDialog.GetNumFolders(), 2);
    EXPECT_EQ(mDialog.GetFolder(1)->mName, Symbol("Third"));
    mDialog.DeleteFolderAt(5);
    EXPECT_EQ(mDialog.GetNumFolders(), 2);
}
} // namespace
