// Object properties, texts and exchanges from Lua: the user group made on demand and read through
// its parents, voiced and silent lines, line ids past 2^31, speakers listed once and sorted, the
// agent remap replaced whole, the alias walk that keeps nothing, and the answers for objects of
// other kinds.

#include "DlgRunTestSupport.h"

#include "dlg/DlgLangResRefs.h"
#include "dlg/DlgLine.h"
#include "language/LanguageDB.h"
#include "properties/PropertySet.h"

namespace dlgruntest
{
namespace
{
constexpr uint32_t kDlgBigLine = 2147483649u;
constexpr uint32_t kDlgSilentLine = 5;

class DlgObjectScriptFunctionsTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        // The sample dialog read back (so its embedded lines are loaded), its exchange EA holding
        // the sample line (not voiced), a voiced line past 2^31 and a voiced silent line.
        Dlg built;
        E2EDialog::Build(built);
        AddLine(built, kDlgBigLine, "ZED", "Big", LineFlags::eFlag_IsVoiced);
        AddLine(built, kDlgSilentLine, "ANA", "Quiet", LineFlags::eFlag_IsVoiced | LineFlags::eFlag_IsSilent);
        auto* exchange = static_cast<DlgNodeExchange*>(built.FindNode(E2EDialog::ID("EA")));
        for (const uint32_t id : {kDlgBigLine, kDlgSilentLine})
        {
            DlgLineCollection* lines = exchange->GetOrCreateLines();
            const int32_t entry = lines->GetNextUniqueID(true);
            DlgLine& line = lines->mLines[entry];
            line.miUniqueID = entry;
            line.mDlgObjID = E2EDialog::ID(("EA.line" + std::to_string(id)).c_str());
            line.mLangResProxy.mID = id;
            exchange->mEntries.Push(DlgNodeExchange::Entry{entry, DlgNodeExchange::Entry::eLine});
        }
        mDialog = MakeDialog("props.dlog");
        ASSERT_EQ(DlgTest::Read(DlgTest::Write(built), *mDialog.GetObject()), eMetaOp_Succeed);
    }
    void TearDown() override
    {
        ClearExchangeChoreAgentRemap();
        DlgRunTest::TearDown();
    }

    static void AddLine(Dlg& dialog, uint32_t id, const char* prefix, const char* text, uint32_t flags)
    {
        LanguageRes& line = dialog.mLangDB.mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.mFlags.Set(flags);
        LanguageResLocal* local = line.mLocalData.AddDefault();
        local->mPrefix = prefix;
        local->mText = text;
    }

    // The result list of the call: "#" and the values joined, or "nil".
    static std::string List(const char* call)
    {
        return RunLua((std::string("local n = select('#', ") + call + ") local t = " + call +
                       " if n == 0 then return 'none' end if t == nil then return 'nil' end "
                       "return #t .. ':' .. table.concat(t, ',')")
                          .c_str());
    }

    Handle<Dlg> mDialog;
};

TEST_F(DlgObjectScriptFunctionsTest, ExchangeLinesAreTheVoicedOnesAndSilentOnesOnlyWhenAsked)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DlgGetExchangeNodeText('props', 'EA')", "1:Big"},
        {"DlgGetExchangeNodeText('props', 'EA', true)", "2:Big,Quiet"},
        {"DlgGetExchangeNodeTextIDs('props', 'EA', true)", "2:-2147483647,5"},
        {"DlgGetExchangeNodeSpeakers('props', 'EA', true)", "1:ZED"},
        {"DlgGetExchangeNodeSpeakerNames('props', 'EA')", "2:ANA,ZED"},
        {"DlgGetExchangeNodeText('props', 'EB')", "nil"},
        {"DlgGetExchangeNodeText('props', 'S')", "none"},
        {"DlgGetExchangeNodeTextIDs('props', 'nowhere')", "none"},
        {"DlgGetExchangeNodeSpeakerNames('props', 'S')", "0:"},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(List(call), expected) << call;
    EXPECT_EQ(RunLua("return tostring(DlgExchangeGetChore('props', 'EA'))"), "nil");
    EXPECT_EQ(RunLua("return tostring(DlgExchangeGetChore('props', 'S'))"), "nil");
    EXPECT_EQ(RunLua("return '[' .. DlgGetTextNodeText('props', 'EA') .. ']'"), "[]");
}

TEST_F(DlgObjectScriptFunctionsTest, TheUserGroupIsMadeOnDemandAndReadThroughItsParents)
{
    EXPECT_EQ(RunLua("return tostring(DlgObjectPropsGetUserProps('props', 'X'))"), "nil");
    EXPECT_EQ(RunLua("return tostring(DlgUserPropIsLocal('props', 'X', 'mood'))"), "false");
    EXPECT_EQ(RunLua("return type(DlgObjectPropsGetUserProps('props', 'X'))"), "table");
    PropertySet* user =
        mDialog.GetObject()->FindNode(E2EDialog::ID("X"))->mDlgObjectProps.GetProps(DlgObjectProps::eUserProps);
    ASSERT_NE(user, nullptr);
    user->SetKeyValue(Symbol("mood"), 3.5f);
    EXPECT_EQ(RunLua("return DlgGetObjUserPropsValue('props', 'X', 'mood')"), "3.5");
    EXPECT_EQ(RunLua("return tostring(DlgUserPropIsLocal('props', 'X', 'mood'))"), "true");
    EXPECT_EQ(RunLua("return tostring(DlgGetObjUserPropsValue('props', 'X', 'other'))"), "nil");
    EXPECT_EQ(RunLua("return select('#', DlgGetObjUserPropsValue('props', 'S', 'mood'))"), "0");
    EXPECT_EQ(RunLua("return type(DlgObjectPropsGetUserProps('props', 'S', true))"), "table");
    EXPECT_NE(mDialog.GetObject()->FindNode(E2EDialog::ID("S"))->mDlgObjectProps.GetProps(DlgObjectProps::eUserProps),
              nullptr);
    // A key only a parent of the group holds is found, and is not local.
    PropertySet parent;
    parent.SetKeyValue(Symbol("inherited"), int32_t(4));
    Handle<PropertySet> parentHandle = parent.GetHandle();
    ASSERT_TRUE(user->AddParent(parentHandle, false, false, false, false));
    EXPECT_EQ(RunLua("return DlgGetObjUserPropsValue('props', 'X', 'inherited')"), "4");
    EXPECT_EQ(RunLua("return tostring(DlgUserPropIsLocal('props', 'X', 'inherited'))"), "false");
    user->RemoveParent(parentHandle, 0, false);
    for (const char* call :
         {"DlgSetObjUserPropsValue('props', 'X', 'mood', 1)", "DlgObjectPropsGetToolProps('props', 'X', true)",
          "DlgObjectPropsGetProductionProps('props', 'X', true)", "DlgGetActorAgentNames('props')"})
        EXPECT_NE(RunLua((std::string("return tostring(") + call + ")").c_str()), "true") << call;
}

TEST_F(DlgObjectScriptFunctionsTest, TheAgentRemapIsReplacedWholeAndEmptiedByAnOddCount)
{
    RunLua("DlgSetExchangeChoreAgentRemap('A', 'B', 'C', 'D', 'A', 'E')");
    ASSERT_EQ(GetExchangeChoreAgentRemap().size(), 2u);
    EXPECT_EQ(GetExchangeChoreAgentRemap()[String("A")], String("E"));
    RunLua("DlgSetExchangeChoreAgentRemap('X', 'Y')");
    ASSERT_EQ(GetExchangeChoreAgentRemap().size(), 1u);
    EXPECT_EQ(GetExchangeChoreAgentRemap()[String("X")], String("Y"));
    RunLua("DlgSetExchangeChoreAgentRemap('A', 'B', 'C')");
    EXPECT_TRUE(GetExchangeChoreAgentRemap().empty());
    RunLua("DlgSetExchangeChoreAgentRemap('A', 'B') DlgClearExchangeChoreAgentRemap()");
    EXPECT_TRUE(GetExchangeChoreAgentRemap().empty());
    EXPECT_EQ(RunLua("return select('#', DlgFindAliases('props'))"), "0");
}

TEST_F(DlgObjectScriptFunctionsTest, FindAliasesWalksTheAliasPairsAndLeavesTheDatabasesAsTheyWere)
{
    Dlg& dialog = *mDialog.GetObject();
    EXPECT_EQ(WalkDlgLangDBAliasPairs(dialog.GetLangDB()), 0);
    for (const uint32_t id : {kDlgBigLine, kDlgSilentLine})
        dialog.mLangDB.mLanguageResources[static_cast<ulong32>(id)].mIDAlias = id + 1;
    EXPECT_EQ(WalkDlgLangDBAliasPairs(dialog.GetLangDB()), 2);
    EXPECT_EQ(WalkDlgLangDBAliasPairs(nullptr), 0);

    const LanguageDB* head = LanguageDB::GetFirstLoaded();
    const int32_t loaded = LanguageDB::GetLoadedCount();
    const size_t lines = dialog.mLangDB.mLanguageResources.size();
    for (const char* call : {"DlgFindAliases('props')", "DlgFindAliases('no_such_dialog')", "DlgFindAliases()"})
    {
        EXPECT_EQ(RunLua((std::string("return select('#', ") + call + ")").c_str()), "0") << call;
        EXPECT_EQ(LanguageDB::GetFirstLoaded(), head) << call;
        EXPECT_EQ(LanguageDB::GetLoadedCount(), loaded) << call;
        EXPECT_EQ(dialog.mLangDB.mLanguageResources.size(), lines) << call;
    }
}
} // namespace
} // namespace dlgruntest
