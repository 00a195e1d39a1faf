// The legacy dialog functions that ask a dialog resource directly and set background chores,
// called from Lua on a resource of the object cache.

#include <gtest/gtest.h>

#include <string>

#include "LegacyDialogScriptTestSupport.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogKeys.h"
#include "language/TextAnnotations.h"
#include "lua.hpp"
#include "properties/PropertySet.h"
#include "scene/RuntimePropertySets.h"
#include "script/lua/LuaArguments.h"

namespace
{
Handle<PropertySet> LegacyScriptPrefs()
{
    return GetOrCreateCachePropertySet(Symbol("legacy_dialog_script_prefs.prop"));
}

class LegacyDialogResourceScriptFunctionsTest : public LegacyDialogScriptFixture
{
protected:
    void SetUp() override
    {
        LegacyDialogScriptFixture::SetUp();
        mhChore = AddLegacyScriptChore("legacy_script_present.chore");
        mhMissingChore = Handle<Chore>::HandleFromName(Symbol("legacy_script_missing.chore"));
    }
    DialogExchange* AddExchange(DialogItem* item, int32_t lines, const Handle<Chore>& chore)
    {
        DialogExchange* exchange = item->AddExchange();
        for (int32_t i = 0; i < lines; ++i)
            exchange->AddLine();
        exchange->mhChore = chore;
        return exchange;
    }
    std::string ExchangeCall(const char* function, const DialogExchange* exchange)
    {
        return std::string(function) + "(res, " + std::to_string(mpResource->GetResID(exchange)) + ")";
    }

    Handle<Chore> mhChore;
    Handle<Chore> mhMissingChore;
};

// A true third argument asks for a visible solo item: the item's runtime state, where an item
// instance of it reads its visibility, hides "Hello" in some cases.
TEST_F(LegacyDialogResourceScriptFunctionsTest, ExistsFindsDialogsAndSoloItemsButNotTexts)
{
    const auto setHelloVisible = [this](bool visible) {
        DialogItemInstance instance(Ptr<DialogItem>(mpHello), String(), -1, 0);
        PropertySet* state = instance.GetRuntimeProps().Get();
        ASSERT_NE(state, nullptr);
        state->SetKeyValue(Symbol(DialogKeys::kVisible), visible);
    };
    struct Case
    {
        const char* mpArguments;
        bool mbHelloHidden;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"res, 'intro'", false, "true"},
        {"res, 'Hello'", false, "true"},
        {"res, 'Hello', true", false, "true"},
        {"res, 'Note'", false, "false"},
        {"res, 'Nobody'", false, "false"},
        {"res", false, "false"},
        {"'legacy_script_none.dlg', 'Intro'", false, "false"},
        {"res, 'Hello', true", true, "false"},
        {"res, 'Hello', false", true, "true"},
        {"res, 'Hello'", true, "true"},
        {"res, 'Intro', true", true, "true"},
    };
    for (const Case& c : cases)
    {
        setHelloVisible(!c.mbHelloHidden);
        EXPECT_EQ(Run(std::string("return tostring(DialogExists(") + c.mpArguments + "))"), c.mpExpected)
            << c.mpArguments << (c.mbHelloHidden ? " (Hello hidden)" : "");
    }
    setHelloVisible(true);
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, AllNamesListsOneKindOrEveryKindInOrder)
{
    struct Case
    {
        const char* mpArguments;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"res", "Intro,Outro,Both,Both,Hello,Greeting,Note,."},
        {"res, 'SOLO'", "Both,Hello,Greeting,."},
        {"res, 'Interactive'", "Intro,Outro,Both,."},
        {"res, 'text'", "Note,."},
        {"res, 'solo', 'ignored'", "Intro,Outro,Both,Both,Hello,Greeting,Note,."},
        {"res, 'other'", "."},
        {"'legacy_script_none.dlg'", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("local t = DialogGetAllNames(") + c.mpArguments +
                      ") if t == nil then return 'nil' end local s = '' for i, n in ipairs(t) do s = s .. n .. ',' "
                      "end return s .. '.'"),
                  c.mpExpected)
            << c.mpArguments;
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, TextIsStrippedUnlessThePreferencesKeepDirectorsComments)
{
    const char* const raw = "[smiles] Hello  {wave} there.";
    mpResource->FindText(String("Note"))->GetLangResProxy().mCache.mText = String(raw);
    String stripped(raw);
    StripTextAnnotations(stripped);
    ASSERT_STRNE(stripped.c_str(), raw);
    EXPECT_EQ(Run("return DialogGetText(res, 'note')"), stripped.c_str()); // no preferences
    SetGlobalPrefsGetter(&LegacyScriptPrefs);
    PropertySet& prefs = *LegacyScriptPrefs().GetObject();
    prefs.SetKeyValue(Symbol("Strip director's comments"), int32_t{0});
    EXPECT_EQ(Run("return DialogGetText(res, 'note')"), stripped.c_str()); // not a bool
    prefs.SetKeyValue(Symbol("Strip director's comments"), false);
    EXPECT_EQ(Run("return DialogGetText(res, 'note')"), raw);
    EXPECT_EQ(
        Run("return '<' .. DialogGetText(res, 'Intro') .. DialogGetText('legacy_script_none.dlg', 'Note') .. '>'"),
        "<>");
    prefs.ClearKeys(false);
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, SoloItemUserdataAndExchangeCountFindItemsByName)
{
    mpHello->mUserData = Symbol("legacy wave");
    AddExchange(mpHello, 1, mhChore);
    AddExchange(mpHello, 0, mhChore);
    Run("legacyUserdata = DialogGetSoloItemUserdata(res, 'hello')");
    lua_State* L = GetLuaState();
    lua_getglobal(L, "legacyUserdata");
    ASSERT_TRUE(IsLuaSymbol(L, -1));
    EXPECT_EQ(GetSymbolFromLua(L, -1), Symbol("legacy wave"));
    lua_pop(L, 1);
    EXPECT_EQ(Run("return tostring(DialogGetSoloItemUserdata(res, 'Nobody')) .. "
                  "tostring(DialogGetSoloItemUserdata(res, 'Intro'))"),
              "nilnil");
    EXPECT_EQ(Run("return DialogGetSoloItemNumExchanges(res, 'HELLO') .. ',' .. "
                  "DialogGetSoloItemNumExchanges(res, 'Greeting') .. ',' .. "
                  "tostring(DialogGetSoloItemNumExchanges(res, 'Intro'))"),
              "3,1,nil");
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, ExchangesAreFoundByStoreKey)
{
    DialogExchange* three = AddExchange(mpHello, 3, mhChore);
    DialogExchange* unset = AddExchange(mpHello, 0, Handle<Chore>());
    DialogExchange* missing = AddExchange(mpHello, 1, mhMissingChore);
    EXPECT_EQ(Run("return " + ExchangeCall("DialogExchangeGetNumLines", three)), "3");
    EXPECT_EQ(Run("return " + ExchangeCall("DialogExchangeGetNumLines", unset)), "0");
    EXPECT_EQ(Run("return tostring(DialogExchangeGetNumLines(res, 999)) .. "
                  "tostring(DialogExchangeGetNumLines('legacy_script_none.dlg', 1))"),
              "nilnil");
    // The chore's script object: one table for one chore.
    EXPECT_EQ(Run("local c = " + ExchangeCall("DialogExchangeGetChore", three) +
                  " return type(c) .. tostring(c == " + ExchangeCall("DialogExchangeGetChore", three) + ")"),
              "tabletrue");
    EXPECT_EQ(Run("return tostring(" + ExchangeCall("DialogExchangeGetChore", unset) + ") .. tostring(" +
                  ExchangeCall("DialogExchangeGetChore", missing) + ")"),
              "nilnil");
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, MissingChoresNameEveryExchangeWithoutALoadableChore)
{
    const std::string collect = "local t = DialogGetMissingChores(res) local s = '' for i, n in ipairs(t) do s = s .. "
                                "n .. '|' end return s .. '.'";
    DialogBranch* start = mpResource->FindDialog(String("Intro"))->GetStartBranch();
    DialogItem* enter = start->AddEnterItem();
    enter->mName = String("E");
    AddExchange(enter, 1, mhChore);
    AddExchange(enter, 1, Handle<Chore>());
    DialogItem* item = start->AddItem();
    item->mName = String("I");
    AddExchange(item, 1, mhMissingChore);
    DialogItem* exit = start->AddExitItem();
    exit->mName = String("X");
    AddExchange(exit, 1, Handle<Chore>());
    // Hello's first exchange has no chore either.
    AddExchange(mpHello, 1, mhChore);
    AddExchange(mpHello, 1, mhChore);
    AddExchange(mpHello, 1, Handle<Chore>());
    const std::string file = "FILE: " + mName;
    const std::string branch = file + "\t DIALOG: Intro\t BRANCH: START";
    const std::string solo = file + "\t SOLO ITEM: ";
    EXPECT_EQ(Run(collect), branch + "\t ENTER ITEM: E\t EXCHANGE NUMBER: 2|" + branch +
                                "\t ITEM: I\t EXCHANGE NUMBER: 1|" + branch + "\t EXIT ITEM: X\t EXCHANGE NUMBER: 1|" +
                                solo + "Both\t EXCHANGE NUMBER: 1|" + solo + "Hello\t EXCHANGE NUMBER: 1|" + solo +
                                "Hello\t EXCHANGE NUMBER: 4|" + solo + "Greeting\t EXCHANGE NUMBER: 1|.");
    // Once every exchange has a chore that loads, the table is empty.
    for (auto& [key, exchange] : mpResource->StoreOf<DialogExchange>())
        exchange->mhChore = mhChore;
    EXPECT_EQ(Run(collect), ".");
    EXPECT_EQ(Run("return select('#', DialogGetMissingChores('legacy_script_none.dlg'))"), "0");
}

TEST_F(LegacyDialogResourceScriptFunctionsTest, BackgroundChoresAreSetOnlyWhenResourceAndChoreLoad)
{
    DialogDialog* intro = mpResource->FindDialog(String("Intro"));
    DialogBranch* start = intro->GetStartBranch();
    struct Case
    {
        const char* mpCall;
        bool mDialogSet;
        bool mBranchSet;
    };
    const Case cases[] = {
        {"DialogSetDialogBackgroundChore(res, 'Intro', 'legacy_script_missing.chore')", false, false},
        {"DialogSetBranchBackgroundChore(res, 'Intro', 'nowhere', 'legacy_script_present.chore')", false, false},
        {"DialogSetBranchBackgroundChore('legacy_script_none.dlg', 'Intro', 'start', 'legacy_script_present.chore')",
         false, false},
        {"DialogSetBranchBackgroundChore(res, 'intro', 'start', 'legacy_script_present.chore')", false, true},
        {"DialogSetDialogBackgroundChore(res, 'INTRO', 'legacy_script_present.chore')", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpCall);
        intro->mhBackgroundChore = Handle<Chore>();
        start->mhBackgroundChore = Handle<Chore>();
        Run(c.mpCall);
        EXPECT_EQ(intro->mhBackgroundChore == mhChore, c.mDialogSet);
        EXPECT_EQ(start->mhBackgroundChore == mhChore, c.mBranchSet);
    }
}
} // namespace
