// The language and localisation script functions, called from Lua.

#include <string>

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LanguageDB.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageResIDText.h"
#include "script/host/ScriptManager.h"

namespace
{
class LanguageScriptFunctionsTest : public LocalizationFixture
{
protected:
    void SetUp() override
    {
        LocalizationFixture::SetUp();
        ClearLanguageDatabase();
        BootScripting(false, false);
        mDB.mProjectID = 1;
        mDB.miUniqueID = 1;
        AddLine(0xFFFFFFFFu, "The largest [shouts] id.");
        AddLine(4294967291u, "Minus five.");
        AddLine(MakeLanguageResID(1, 1, 1), "Hello [waves] there.", "ANA");
        AddLine(MakeLanguageResID(1, 1, 2), "Aliased.");
        mDB.GetLanguageRes(MakeLanguageResID(1, 1, 2))->mIDAlias = MakeLanguageResID(1, 1, 1);
        mDB.AddToLoadedList();
    }
    void TearDown() override
    {
        ShutdownScripting();
        ClearLanguageDatabase();
        mDB.RemoveFromLoadedList();
        LocalizationFixture::TearDown();
    }

    void AddLine(uint32_t id, const char* text, const char* prefix = "")
    {
        LanguageRes& line = mDB.mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        LanguageResLocal* local = line.mLocalData.AddDefault();
        local->mText = text;
        local->mPrefix = prefix;
    }

    static std::string Run(const char* chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk);
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }

    LanguageDB mDB;
};

TEST(LanguageResIDTextTest, IdTextsReadAsUnsignedWithClampAndWrap)
{
    struct Case
    {
        const char* mpText;
        uint32_t mId;
    };
    for (const Case& c : {Case{"2101249", 2101249u}, Case{"  42xyz", 42u}, Case{"4294967296", 0xFFFFFFFFu},
                          Case{"99999999999999999999999", 0xFFFFFFFFu}, Case{"-5", 4294967291u}, Case{"+7", 7u},
                          Case{"abc", 0u}, Case{"", 0u}, Case{"--5", 0u}})
    {
        SCOPED_TRACE(c.mpText);
        EXPECT_EQ(ParseLanguageResIDText(c.mpText), c.mId);
    }
    EXPECT_EQ(ParseLanguageResIDText(nullptr), 0u);
}

TEST_F(LanguageScriptFunctionsTest, NewerLinesByIdTextWithStripping)
{
    struct Case
    {
        const char* mpChunk;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"return LangGetTextFromID('4294967296')", "The largest id."},
        {"return LangGetTextFromID('-5')", "Minus five."},
        {"return LangGetTextFromID('abc')", ""},
        {"return LangGetTextFromID('2101249')", "Hello there."},
        {"return LangGetTextFromID('2101249', false)", "Hello [waves] there."},
        {"return LangGetTextFromID('2101250')", "Hello there."},
        {"return LangGetPrefixFromID('2101249')", "ANA"},
        {"return LangGetPrefixFromID('77')", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpChunk);
        EXPECT_EQ(Run(c.mpChunk), c.mpExpected);
    }
    Prefs().SetKeyValue(Symbol("Strip director's comments"), false);
    EXPECT_EQ(Run("return LangGetTextFromID('2101249')"), "Hello [waves] there.");
    EXPECT_EQ(Run("return LangGetTextFromID('2101249', true)"), "Hello there.");
}

TEST_F(LanguageScriptFunctionsTest, TheCurrentLanguageIsReadLowerCaseAndSetWithFallback)
{
    AddPatchSet("english");
    AddPatchSet("french");
    Localization::RegisterLanguage(MakeLanguage("english", 1));
    Localization::RegisterLanguage(MakeLanguage("french", 3));
    Prefs().SetKeyValue(Symbol("Game Language"), String("French"));
    EXPECT_EQ(Run("return LangGetCurLanguage()"), "french");
    Run("LangSetCurLanguage('klingon')");
    EXPECT_EQ(Run("return LangGetCurLanguage()"), "english");
    Run("LangSetCurLanguage(StringToSymbol('french'))");
    EXPECT_EQ(Run("return LangGetCurLanguage()"), "french");
}

TEST_F(LanguageScriptFunctionsTest, LocalisationsAndInstalledLanguages)
{
    AddPatchSet("german");
    Localization::RegisterLanguage(MakeLanguage("german", 2));
    Localization::RegisterLanguage(MakeLanguage("polish", 7));
    Set<String> open;
    open.insert(String("french"));
    Prefs().SetKeyValue(Symbol("Open Localizations"), open);
    EXPECT_EQ(Run("return LocalizationGetEnabled('FRENCH')"), "true");
    EXPECT_EQ(Run("return LocalizationGetEnabled('german')"), "false");
    EXPECT_EQ(Run("return #LocalizationGetAll()"), "0");
    EXPECT_EQ(
        Run("LocalizationSetEnabled('german', true) LocalizationClearAll() return LocalizationGetEnabled('french')"),
        "true");
    EXPECT_EQ(Run("local t = LocalizationGetAllInstalledLanguages() return #t .. ' ' .. tostring(t[1] == "
                  "StringToSymbol('german'))"),
              "1 true");
    EXPECT_EQ(Run("return LocalizationGetDisplayText('german')"), "german");
    EXPECT_EQ(Run("return LocalizationGetDisplayText('klingon') == nil"), "true");
}

TEST_F(LanguageScriptFunctionsTest, TheOlderStoreThroughItsDatabase)
{
    AddPatchSet("english");
    Localization::RegisterLanguage(MakeLanguage("english", 1));
    EXPECT_EQ(Run("return LanguageGetCurLanguage()"), "");
    EXPECT_EQ(Run("return LanguageGetDatabase() == nil"), "true");
    MetaClassDescription* type = GetMetaClassDescription<LanguageDatabase>();
    auto* db = static_cast<LanguageDatabase*>(type->New());
    db->mName = "english.langdb";
    LanguageResource& line = db->mLanguageResources[12];
    line.SetID(12);
    line.SetText(String("Look [points] there."));
    line.mFlags.Set(LanguageResource::eFlag_LipsyncIgnoreText);
    line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("look.wav"));
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("english.langdb"), ResourceAddress::eScheme_Locator), db,
                                  type);
    Run("LanguageSetDatabase('english.langdb')");
    EXPECT_EQ(*Prefs().GetKeyValue<String>(Symbol("Game Language Database")), String("english.langdb"));
    struct Case
    {
        const char* mpChunk;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"return LanguageGetCurLanguage()", "english"},
        {"return LanguageGetDatabase() ~= nil", "true"},
        {"return LanguageGetTextFromID('english.langdb', 12)", "Look there."},
        {"return LanguageGetTextFromID('english.langdb', 12, false)", "Look [points] there."},
        {"return LanguageGetTextFromFile('english.langdb', 'LOOK.wav')", "Look [points] there."},
        {"return LanguageGetIDFromFile('english.langdb', 'look.wav')", "12"},
        {"return LanguageGetIDFromFile('english.langdb', 'nobody.wav')", "0"},
        {"return LanguageGetTextFromFile('english.langdb', 'nobody.wav')", ""},
        {"return LanguageGetRecordLipSyncIgnoreText('english.langdb', 12)", "true"},
        {"return LanguageGetRecordLipSyncIgnoreText('english.langdb', 13)", "false"},
        {"return LanguageGetResource('english.langdb', 13) == nil", "true"},
        {"return LanguageGetResource('english.langdb', 12) ~= nil", "true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpChunk);
        EXPECT_EQ(Run(c.mpChunk), c.mpExpected);
    }
    Run("LanguageSetAnimationFile('english.langdb', 12, 'point.anm')");
    EXPECT_EQ(line.mhAnimation.GetObjectName(), Symbol("point.anm"));
    Run("LanguageDatabaseAdd('english.langdb', 'New line.')");
    EXPECT_EQ(db->mLanguageResources.size(), 1u);
}
} // namespace
