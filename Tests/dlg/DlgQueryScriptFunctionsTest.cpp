// The graph queries from Lua: node tables, moving along chains, child lists (visible only or not),
// jump targets and behaviours, output indexes, visibility, chain heads by folder, and evaluations
// that find or collect nodes by kind, counting plays only when asked.

#include "DlgRunTestSupport.h"

namespace dlgruntest
{
namespace
{
class DlgQueryScriptFunctionsTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("query.dlog");
        Dlg& dialog = *mDialog.GetObject();
        // Main: S -> C (choices A, B visible on gShowB, pre P, post Q) -> J (to T, and return) -> X
        DlgFolder* main = dialog.AddFolder(Symbol("Main"), E2EDialog::ID("Main"), false);
        DlgFolderChild* mainHead = main->AddFolderChild(E2EDialog::ID("Main.chain"), DlgObjID());
        DlgNode* s = E2EDialog::AddNode<DlgNodeStart>(dialog, "S", nullptr, mainHead);
        auto* c = E2EDialog::AddNode<DlgNodeChoices>(dialog, "C", s, nullptr);
        auto* j = E2EDialog::AddNode<DlgNodeJump>(dialog, "J", c, nullptr);
        j->mJumpToName = Symbol("T");
        j->mJumpBehavior = DlgNodeJump::eJumpExecuteAndReturn;
        E2EDialog::AddNode<DlgNodeExit>(dialog, "X", j, nullptr);
        DlgChoice* a = E2EDialog::AddChoice(c, "A");
        E2EDialog::AddNode<DlgNodeMarker>(dialog, "AM", nullptr, a);
        E2EDialog::AddChoice(c, "B")->mVisCond.mScriptVisCond = "gShowB";
        auto* pre = new (std::nothrow) DlgChoicesChildPre();
        pre->mDlgObjID = E2EDialog::ID("P");
        pre->mName = Symbol("P");
        c->mPreChoice.AddChild(pre);
        auto* post = new (std::nothrow) DlgChoicesChildPost();
        post->mDlgObjID = E2EDialog::ID("Q");
        post->mName = Symbol("Q");
        c->mPostChoice.AddChild(post);
        c->UpdateChildSetParents();
        // Eval: ES -> EN -> EM -> EW -> EM2 -> EX; a sequence QS with element QE: QM.
        DlgFolder* eval = dialog.AddFolder(Symbol("Eval"), E2EDialog::ID("Eval"), false);
        DlgNode* es = E2EDialog::AddNode<DlgNodeStart>(dialog, "ES", nullptr,
                                                       eval->AddFolderChild(E2EDialog::ID("Eval.chain"), DlgObjID()));
        DlgNode* en = E2EDialog::AddNode<DlgNodeNotes>(dialog, "EN", es, nullptr);
        DlgNode* em = E2EDialog::AddNode<DlgNodeMarker>(dialog, "EM", en, nullptr);
        DlgNode* ew = E2EDialog::AddNode<DlgNodeWait>(dialog, "EW", em, nullptr);
        DlgNode* em2 = E2EDialog::AddNode<DlgNodeMarker>(dialog, "EM2", ew, nullptr);
        E2EDialog::AddNode<DlgNodeExit>(dialog, "EX", em2, nullptr);
        auto* qs = E2EDialog::AddNode<DlgNodeSequence>(dialog, "QS", nullptr, nullptr);
        auto* qe = new (std::nothrow) DlgNodeSequence::Element();
        qe->mDlgObjID = E2EDialog::ID("QE");
        qe->mName = Symbol("QE");
        qe->mParent = DlgNodeLink(qs->mDlgObjID, eDlgChainContext_Unspecified);
        qs->mElements.AddChild(qe);
        E2EDialog::AddNode<DlgNodeMarker>(dialog, "QM", nullptr, qe);
        // cut: T
        DlgFolder* cut = dialog.AddFolder(Symbol("cut"), E2EDialog::ID("cut"), false);
        E2EDialog::AddNode<DlgNodeMarker>(dialog, "T", nullptr,
                                          cut->AddFolderChild(E2EDialog::ID("cut.chain"), DlgObjID()));
        dialog.RebuildIDTables();
        for (const char* name : {"S", "C", "J", "X", "A", "B", "P", "Q", "AM", "T", "ES", "EN", "EM", "EW", "EM2", "EX",
                                 "QE", "QM", "Main.chain"})
            Name(name);
    }

    // The Lua text's result with node ids turned into their names.
    std::string Ask(const std::string& text)
    {
        std::string out = RunLua(("local r = " + text +
                                  " if type(r) == 'table' then return r.NodeID elseif r == nil then return 'nil' "
                                  "else return tostring(r) end")
                                     .c_str());
        for (const auto& [id, name] : mNames)
            if (out == id)
                return name;
        return out;
    }

    static std::string IdText(const char* name) { return "dlg_id: " + std::to_string(E2EDialog::ID(name).mID.mCrc64); }

    Handle<Dlg> mDialog;
};

TEST_F(DlgQueryScriptFunctionsTest, FindingAndMovingAlongChainsGiveTheNodeTablesOfTheLinkedObjects)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DlgFindNode('query', 'S')", "S"},
        {"DlgFindNode('query', 'A')", "A"},
        {"DlgFindNode('query', 'nowhere')", "nil"},
        {"DlgNodeGetNextNode('query', 'S')", "C"},
        {"DlgNodeGetNextNode('query', 'A')", "AM"},
        {"DlgNodeGetNextNode('query', 'X')", "nil"},
        {"DlgNodeGetNextNode('query', 'P')", "nil"},
        {"DlgNodeGetPrevNode('query', 'C')", "S"},
        {"DlgNodeGetPrevNode('query', 'S')", "Main.chain"},
        {"DlgNodeGetPrevNode('query', 'AM')", "A"},
        {"DlgNodeGetPrevNode('query', 'A')", "nil"},
        {"DlgNodeGetParentNode('query', 'A')", "C"},
        {"DlgNodeGetParentNode('query', 'C')", "nil"},
        {"DlgNodeGetJumpTarget('query', 'J')", "T"},
        {"DlgNodeGetJumpTarget('query', 'S')", "nil"},
        {"DlgGetJumpBehavior('query', 'J')", "JumpAndReturn"},
        {"DlgGetJumpBehavior('query', 'S')", "nil"},
        {"DlgStartGetOutputIndex('query', 'S')", "10000"},
        {"DlgStartGetOutputIndex('query', 'C')", "-1"},
        {"DlgStartGetOutputIndex('nothing', 'S')", "-1"},
        {"DlgGetNodeName('query', 'S')", "?anonymous?"},
        {"DlgCollectAllNodesInChain('query', 'S')", "nil"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Ask(text), expected) << text;
    // The table's two id keys agree, its dialog is there, and the id text finds it again with the
    // same kind; kinds differ between nodes and children and between child kinds.
    const std::string head = "DlgFindNode('query', '" + IdText("Main.chain") + "')";
    EXPECT_EQ(RunLua(("local t = DlgNodeGetPrevNode('query', 'S') return tostring(t.NodeID == t['Node ID']) .. ' ' .. "
                      "type(t.Dlog) .. ' ' .. tostring(t.Type == " +
                      head + ".Type)")
                         .c_str()),
              "true table true");
    EXPECT_EQ(Ask("DlgFindNode('query', '" + IdText("C") + "')"), "C");
    EXPECT_EQ(RunLua("return tostring(DlgFindNode('query', 'S').Type == DlgFindNode('query', 'ES').Type)"), "true");
    for (const char* other : {"'A'", "'P'", "'C'"})
        EXPECT_EQ(RunLua((std::string("return tostring(DlgFindNode('query', 'S').Type == DlgFindNode('query', ") +
                          other + ").Type)")
                             .c_str()),
                  "false")
            << other;
    EXPECT_EQ(RunLua(("return tostring(" + head + ".Type == DlgFindNode('query', 'A').Type)").c_str()), "false");
}

TEST_F(DlgQueryScriptFunctionsTest, ChildListsNumberTheChoicesAndNameThePreAndPostChildren)
{
    RunLua("function Keys(t) if t == nil then return 'nil' end local out = {} "
           "for i = 1, #t do out[#out + 1] = i .. '=' .. DlgFindNode('query', t[i].NodeID).NodeID end "
           "out[#out + 1] = tostring(t.PreChoice ~= nil) .. tostring(t.PostChoice ~= nil) "
           "return table.concat(out, ' ') end");
    const std::string a = "1=" + IdText("A");
    const std::string b = IdText("B");
    EXPECT_EQ(RunLua("return Keys(DlgNodeGetChildNodes('query', 'C'))"), a + " 2=" + b + " truetrue");
    EXPECT_EQ(RunLua("return Keys(DlgNodeGetChildNodes('query', 'C', true))"), a + " truetrue");
    RunLua("gShowB = true");
    EXPECT_EQ(RunLua("return Keys(DlgNodeGetChildNodes('query', 'C', true))"), a + " 2=" + b + " truetrue");
    EXPECT_EQ(RunLua("return Keys(DlgNodeGetChildNodes('query', 'S'))"), "nil");
    EXPECT_EQ(RunLua("return Keys(DlgNodeGetChildNodes('query', 'A'))"), "nil");
}

TEST_F(DlgQueryScriptFunctionsTest, VisibilityIsThatOfAPlayedRun)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DlgIsObjVisible('query', 'A')", "true"},        {"DlgIsObjVisible('query', 'B')", "false"},
        {"DlgIsObjVisible('query', 'S')", "true"},        {"DlgIsObjVisible('query', 'P')", "true"},
        {"DlgIsObjVisible('query', 'nowhere')", "false"}, {"DlgIsObjVisible('nothing', 'S')", "false"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Ask(text), expected) << text;
    mDialog.GetObject()->FindNode(E2EDialog::ID("S"))->mVisCond.mScriptVisCond = "false";
    EXPECT_EQ(Ask("DlgIsObjVisible('query', 'S')"), "false");
}

TEST_F(DlgQueryScriptFunctionsTest, ChainHeadsComeFromEveryFolderButCutOrFromTheNamedOne)
{
    EXPECT_EQ(RunLua("local t = DlgGetChainHeadNodes('query') return #t .. ' ' .. t[1] .. ' ' .. t[2]"),
              "2 " + IdText("S") + " " + IdText("ES"));
    EXPECT_EQ(RunLua("local t = DlgGetChainHeadNodes('query', 'cut') return #t .. ' ' .. t[1]"), "1 " + IdText("T"));
    EXPECT_EQ(RunLua("return #DlgGetChainHeadNodes('query', '')"), "2");
    EXPECT_EQ(RunLua("return #DlgGetChainHeadNodes('query', 'none')"), "0");
    EXPECT_EQ(RunLua("return select('#', DlgGetChainHeadNodes('nothing'))"), "0");
}

TEST_F(DlgQueryScriptFunctionsTest, EvaluationsFindTheFirstNodeOfAKindAndCountPlaysOnlyWhenAsked)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DlgEvaluateToNode('query', 'ES', 'all', false)", "ES"},
        {"DlgEvaluateToNode('query', 'ES', 'Marker', false)", "EM"},
        {"DlgEvaluateToNode('query', 'ES', 'Wait', false)", "EW"},
        {"DlgEvaluateToNode('query', 'ES', 'no such kind', false)", "nil"},
        {"DlgEvaluateToNode('query', 'QE', 'Marker', false)", "QM"},
        {"DlgEvaluateToNodeMultiType('query', 'ES', 'Wait', 'Notes')", "EN"},
        {"DlgEvaluateToNodeMultiType('query', 'ES')", "nil"},
        {"DlgEvaluateToNode('nothing', 'ES', 'all', false)", "nil"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Ask(text), expected) << text;
    for (const char* node : {"ES", "EN", "EM"})
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID(node)), 0) << node;
    EXPECT_EQ(Ask("DlgEvaluateToNode('query', 'ES', 'Marker', true)"), "EM");
    for (const char* node : {"ES", "EN"})
        EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID(node)), 1) << node;
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
}

TEST_F(DlgQueryScriptFunctionsTest, CollectingGathersEveryNodeOfTheKindInWalkOrder)
{
    RunLua("function Ids(t) if t == nil then return 'nil' end local out = {} "
           "for i = 1, #t do out[#out + 1] = t[i].NodeID end return table.concat(out, ' ') end");
    EXPECT_EQ(RunLua("return Ids(DlgCollectNodesOfType('query', 'ES', 'Marker', false))"),
              IdText("EM") + " " + IdText("EM2"));
    EXPECT_EQ(RunLua("return Ids(DlgCollectNodesOfType('query', 'QE', 'Marker', false))"), IdText("QM"));
    EXPECT_EQ(RunLua("return Ids(DlgCollectNodesOfType('query', 'ES', 'Logic', false))"), "nil");
    EXPECT_EQ(RunLua("return Ids(DlgCollectNodesOfType('query', 'ES', 'no such kind', false))"), "nil");
}
TEST_F(DlgQueryScriptFunctionsTest, EditingFunctionsAnswerTheirFixedResultAndChangeNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DlgAddNode()", "nil"},
        {"DlgSetNodeIdle('query', 'S')", "false"},
        {"DlgInsertNode('query', 'S', 'Marker')", "nil"},
        {"DlgTextNodeSetText('query', 'S', 'new')", "nil"},
        {"DlgSetNodeName('query', 'S', 'Renamed')", "false"},
        {"DlgSetJumpData('query', 'J', 'a', 'b')", "false"},
        {"DlgSetChore(nil, 7, {})", "false"},
        {"DlgSetTimeCondition('nothing', 'S', 2)", "false"},
        {"DlgForceSequenceNodeConditional('query', 'QS', true)", "false"},
        {"DlgNodeSetIntRuleVisibility('query', 'S', 'a', 'b', 3)", "false"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Ask(text), expected) << text;
    EXPECT_EQ(Ask("DlgFindNode('query', 'Renamed')"), "nil");
    EXPECT_EQ(Ask("DlgNodeGetJumpTarget('query', 'J')"), "T");
}
} // namespace
} // namespace dlgruntest
