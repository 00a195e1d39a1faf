// Chain contexts: which chains and nodes fit the action and data types, the criteria each type
// gives, the unspecified context handing questions to the chain's real type, and the answers
// without a loaded dialog or without registered contexts.

#include "DlgRunTestSupport.h"

#include "dlg/DlgChainContext.h"
#include "dlg/DlgNodeCriteria.h"

namespace dlgruntest
{
namespace
{
class DlgChainContextTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("chain_test.dlog");
        mFolder = mDialog.GetObject()->AddFolder(Symbol("Main"), E2EDialog::ID("Main"), false);
    }

    // A top-level chain of new nodes, one per kind letter: e exchange, c chore, t text, j jump,
    // n notes, h choices. Named <chain><index>; answers the first node's id.
    DlgObjID MakeChain(const char* chain, const char* kinds)
    {
        DlgFolderChild* head =
            mFolder->AddFolderChild(E2EDialog::ID((std::string(chain) + ".head").c_str()), DlgObjID());
        DlgNode* prev = nullptr;
        DlgObjID first;
        for (int32_t i = 0; kinds[i] != 0; ++i)
        {
            const std::string name = std::string(chain) + std::to_string(i);
            DlgNode* node = AddKind(kinds[i], name.c_str(), prev, prev == nullptr ? head : nullptr);
            if (first.IsNull())
                first = node->mDlgObjID;
            prev = node;
        }
        mDialog.GetObject()->RebuildIDTables();
        return first;
    }

    DlgNode* AddKind(char kind, const char* name, DlgNode* prev, DlgChild* head)
    {
        Dlg& dialog = *mDialog.GetObject();
        switch (kind)
        {
        case 'e': return E2EDialog::AddNode<DlgNodeExchange>(dialog, name, prev, head);
        case 'c': return E2EDialog::AddNode<DlgNodeChore>(dialog, name, prev, head);
        case 't': return E2EDialog::AddNode<DlgNodeText>(dialog, name, prev, head);
        case 'j': return E2EDialog::AddNode<DlgNodeJump>(dialog, name, prev, head);
        case 'n': return E2EDialog::AddNode<DlgNodeNotes>(dialog, name, prev, head);
        default: return E2EDialog::AddNode<DlgNodeChoices>(dialog, name, prev, head);
        }
    }

    static DlgNodeChainContext& Context(int32_t category) { return *GetDlgNodeChainContext(category); }

    Handle<Dlg> mDialog;
    DlgFolder* mFolder = nullptr;
};

TEST_F(DlgChainContextTest, ChainsAreValidForTheTypesAllTheirNodesFit)
{
    struct Case
    {
        const char* mKinds;
        bool mAction;
        bool mData;
        bool mUnspecified;
    };
    const Case cases[] = {
        {"ec", true, false, true},  {"ect", false, false, false}, {"jc", false, false, false},
        {"jn", false, false, true}, {"t", false, true, true},     {"", false, false, true},
    };
    int32_t index = 0;
    for (const Case& c : cases)
    {
        const std::string chain = "k" + std::to_string(index++);
        const DlgObjID first = MakeChain(chain.c_str(), c.mKinds);
        // The last node of the chain asks as well as the first.
        const DlgObjID last =
            E2EDialog::ID((chain + std::to_string(std::max<size_t>(1, strlen(c.mKinds)) - 1)).c_str());
        for (const DlgObjID& id : {first, last})
        {
            EXPECT_EQ(Context(eDlgChainContext_Action).IsChainValid(mDialog, id), c.mAction) << c.mKinds;
            EXPECT_EQ(Context(eDlgChainContext_Data).IsChainValid(mDialog, id), c.mData) << c.mKinds;
            EXPECT_EQ(Context(eDlgChainContext_Unspecified).IsChainValid(mDialog, id), c.mUnspecified) << c.mKinds;
        }
    }
}

TEST_F(DlgChainContextTest, AJumpFitsAnActionChainOnlyOnceItsTypeIsAction)
{
    MakeChain("a", "jc");
    DlgNode* jump = mDialog.GetObject()->FindNode(E2EDialog::ID("a0"));
    DlgNodeChainContext& action = Context(eDlgChainContext_Action);
    DlgNodeChainContext& data = Context(eDlgChainContext_Data);
    EXPECT_TRUE(action.IsNodeAccepted(mDialog, jump->mDlgObjID));
    EXPECT_TRUE(data.IsNodeAccepted(mDialog, jump->mDlgObjID));
    EXPECT_FALSE(action.IsChainValid(mDialog, jump->mDlgObjID));
    jump->mChainContextTypeID = eDlgChainContext_Action;
    EXPECT_TRUE(action.IsChainValid(mDialog, jump->mDlgObjID));
    EXPECT_TRUE(action.AcceptsNode(mDialog, jump->mDlgObjID, 0));
    EXPECT_FALSE(data.IsNodeAccepted(mDialog, jump->mDlgObjID));
    EXPECT_FALSE(data.AcceptsNodeAlt(mDialog, jump->mDlgObjID, 0));
    // The unspecified context asks the chain's type (action, from the chore).
    EXPECT_TRUE(Context(eDlgChainContext_Unspecified).AcceptsNode(mDialog, jump->mDlgObjID, 0));
    jump->mChainContextTypeID = eDlgChainContext_Data;
    EXPECT_FALSE(Context(eDlgChainContext_Unspecified).AcceptsNode(mDialog, jump->mDlgObjID, 0));
}

TEST_F(DlgChainContextTest, TheTypesDefaultCriteriaPassTheKindsThatFitThem)
{
    MakeChain("c", "etjnhc");
    struct Case
    {
        int32_t mIndex;
        bool mAction;
        bool mData;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true},
                          {3, true, true},  {4, true, false}, {5, true, false}};
    DlgNodeCriteria action;
    DlgNodeCriteria data;
    Context(eDlgChainContext_Action).GetDefaultCriteria(action, Handle<Dlg>(), DlgObjID());
    Context(eDlgChainContext_Data).GetNodeCriteria(mDialog, E2EDialog::ID("c0"), data);
    EXPECT_EQ(action.mClassFlags.mFlags, 0xBu);
    EXPECT_EQ(data.mClassFlags.mFlags, 0xEu);
    for (const Case& c : cases)
    {
        DlgNode* node = mDialog.GetObject()->FindNode(E2EDialog::ID(("c" + std::to_string(c.mIndex)).c_str()));
        EXPECT_EQ(action.Test(node), c.mAction) << c.mIndex;
        EXPECT_EQ(data.Test(node), c.mData) << c.mIndex;
    }
}

TEST_F(DlgChainContextTest, TheUnspecifiedContextAnswersItselfWithoutATypedChainOrRegistry)
{
    const DlgObjID neutral = MakeChain("n", "jn");
    const DlgObjID mixed = MakeChain("m", "et");
    DlgNodeChainContext& unspecified = Context(eDlgChainContext_Unspecified);
    DlgNodeCriteria criteria;
    unspecified.GetDefaultCriteria(criteria, mDialog, neutral);
    EXPECT_EQ(criteria.mClassFlags.mFlags, 0xFu);
    unspecified.GetNodeCriteriaAlt(mDialog, mixed, criteria);
    EXPECT_EQ(criteria.mClassFlags.mFlags, 0xEu);
    EXPECT_FALSE(unspecified.IsChainValid(mDialog, mixed));
    UnregisterDlgNodeChainContexts();
    EXPECT_EQ(GetDlgNodeChainContext(eDlgChainContext_Action), nullptr);
    EXPECT_TRUE(unspecified.IsChainValid(mDialog, mixed));
    EXPECT_TRUE(unspecified.AcceptsNodeAlt(mDialog, mixed, 0));
    unspecified.GetNodeCriteria(mDialog, mixed, criteria);
    EXPECT_EQ(criteria.mClassFlags.mFlags, 0xFu);
    RegisterDlgNodeChainContexts();
    EXPECT_EQ(GetDlgNodeChainContext(eDlgChainContext_Data)->GetCategory(), eDlgChainContext_Data);
}

TEST_F(DlgChainContextTest, WithoutALoadedDialogTypedContextsRefuseAndTheUnspecifiedOneAccepts)
{
    const DlgObjID id = MakeChain("u", "ec");
    const Handle<Dlg> none;
    for (const int32_t category : {eDlgChainContext_Action, eDlgChainContext_Data})
    {
        DlgNodeChainContext& typed = Context(category);
        EXPECT_FALSE(typed.IsChainValid(none, id)) << category;
        EXPECT_FALSE(typed.IsNodeAccepted(none, id)) << category;
        EXPECT_FALSE(typed.AcceptsNode(none, id, 0)) << category;
    }
    DlgNodeChainContext& unspecified = Context(eDlgChainContext_Unspecified);
    EXPECT_TRUE(unspecified.IsChainValid(none, id));
    EXPECT_TRUE(unspecified.AcceptsNode(none, id, 0));
    EXPECT_TRUE(unspecified.AcceptsNodeAlt(none, id, 0));
    EXPECT_FALSE(unspecified.IsNodeAccepted(none, id));
    EXPECT_TRUE(unspecified.IsNodeAccepted(mDialog, id));
    DlgNodeCriteria criteria;
    unspecified.GetNodeCriteria(none, id, criteria);
    EXPECT_EQ(criteria.mClassFlags.mFlags, 0xFu);
    EXPECT_EQ(GetDlgChainCategory(mDialog, id), eDlgChainContext_Action);
    EXPECT_EQ(GetDlgChainCategory(none, id), eDlgChainContext_Unspecified);
    DlgNode* start = nullptr;
    EXPECT_TRUE(DlgNodeChainContext::FindChainStart(mDialog, E2EDialog::ID("u1"), start));
    EXPECT_EQ(start->mDlgObjID, id);
    mDialog.GetObject()->FindNode(E2EDialog::ID("u1"))->mPrev.mDlgObjID = E2EDialog::ID("gone");
    EXPECT_FALSE(DlgNodeChainContext::FindChainStart(mDialog, E2EDialog::ID("u1"), start));
    EXPECT_FALSE(Context(eDlgChainContext_Action).IsChainValid(mDialog, E2EDialog::ID("u1")));
}
} // namespace
} // namespace dlgruntest
