// The declared languages, their indices, the current language and its fallback to english, and
// the language selector.

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LocalizationRegistry.h"
#include "resources/language/LocalizeInfo.h"

namespace
{
using Localization::Language;

TEST_F(LocalizationFixture, LanguagesWithoutAnIndexTakeTheirLegacyIndexOnlyBelowVersionThree)
{
    struct Case
    {
        uint32_t mVersion;
        bool mIndexed;
        uint32_t mIndex;
    };
    for (const Case& c : {Case{0, true, 3}, Case{2, true, 3}, Case{3, false, 0}, Case{7, false, 0}})
    {
        SCOPED_TRACE(c.mVersion);
        Localization::ClearLanguageTables();
        Localization::SetLocalizationVersion(c.mVersion);
        Localization::RegisterLanguage(MakeLanguage("french", 0));
        ASSERT_NE(Localization::FindLanguage(Symbol("french")), nullptr);
        EXPECT_EQ(Localization::FindLanguage(Symbol("french"))->mIndex, c.mIndex);
        uint32_t index = 99;
        EXPECT_EQ(Localization::GetLanguageIndex(Symbol("french"), index), c.mIndexed);
        LocalizeInfo selector;
        selector.mFlags.mFlags = 0x500;
        EXPECT_EQ(selector.SetLanguage(Symbol("french")), c.mIndexed);
        EXPECT_EQ(selector.mFlags.mFlags, c.mIndexed ? 0x503u : 0x500u);
    }
}

TEST_F(LocalizationFixture, RegisteringReplacesAnEntryAndRecomputesInstalledFromThePatchSets)
{
    AddPatchSet("german");
    Localization::RegisterLanguage(MakeLanguage("german", 40, Language::eFlag_RightToLeft));
    Localization::RegisterLanguage(MakeLanguage("polish", 41, Language::eFlag_Installed));
    const Language* german = Localization::FindLanguage(Symbol("german"));
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->mFlags.mFlags, Language::eFlag_RightToLeft | Language::eFlag_Installed);
    EXPECT_EQ(Localization::FindLanguage(Symbol("polish"))->mFlags.mFlags, 0u);

    Language again = MakeLanguage("german", 42);
    again.mDisplayText = "Deutsch";
    Localization::RegisterLanguage(again);
    EXPECT_EQ(Localization::GetLanguages().size(), 2u);
    EXPECT_EQ(german->mIndex, 42u);
    EXPECT_EQ(german->mDisplayText, String("Deutsch"));

    Set<Symbol> installed;
    GetInstalledLanguages(installed);
    EXPECT_EQ(installed, (Set<Symbol>{Symbol("german")}));
    EXPECT_EQ(Localization::FindLanguage(Symbol("swedish")), nullptr);
}

TEST_F(LocalizationFixture, LegacyIndicesAreTheFixedSeventeenRows)
{
    struct Case
    {
        const char* mpName;
        bool mFound;
        uint32_t mIndex;
    };
    for (const Case& c : {Case{"english", true, 1}, Case{"traditional_chinese", true, 15}, Case{"vietnamese", true, 16},
                          Case{"arabic", true, 17}, Case{"swedish", false, 0}, Case{"", false, 0}})
    {
        SCOPED_TRACE(c.mpName);
        uint32_t index = 0;
        EXPECT_EQ(GetLegacyLanguageIndex(Symbol(c.mpName), index), c.mFound);
        EXPECT_EQ(index, c.mIndex);
    }
    uint32_t index = 0;
    EXPECT_FALSE(Localization::GetLanguageIndex(Symbol(), index));
}

TEST_F(LocalizationFixture, SetCurLanguageFallsBackToEnglish)
{
    AddPatchSet("english");
    AddPatchSet("french");
    AddPatchSet("italian");
    AddPatchSet("spanish");
    Localization::RegisterLanguage(MakeLanguage("English", 1));
    Localization::RegisterLanguage(MakeLanguage("french", 3));
    Localization::RegisterLanguage(MakeLanguage("german", 2)); // declared, but no patch set
    Localization::RegisterLanguage(MakeLanguage("italian", 4));
    // Declared with a patch set made after its registration: not installed.
    Localization::RegisterLanguage(MakeLanguage("polish", 7));
    AddPatchSet("polish");
    struct Case
    {
        const char* mpWhat;
        const char* mpRequested;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"declared and installed", "french", "french"}, {"empty", "", "english"},
        {"undeclared", "spanish", "english"},           {"no patch set", "german", "english"},
        {"not installed", "polish", "english"},         {"another installed", "italian", "italian"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        Prefs().SetKeyValue(Symbol("Game Language"), String("dutch"));
        ClearCurrentLanguageCache();
        SetCurLanguage(String(c.mpRequested));
        // The entry's name is written in lower case.
        EXPECT_EQ(GameLanguage(), String(c.mpExpected));
        EXPECT_EQ(GetCurLanguage(), String(c.mpExpected));
    }
}

struct StringCallbackCounter
{
    void OnString(String) { ++mCalls; }
    int mCalls = 0;
};

TEST_F(LocalizationFixture, TheSameLanguageTwiceWritesThePreferenceOnce)
{
    AddPatchSet("french");
    Localization::RegisterLanguage(MakeLanguage("french", 3));
    Prefs().SetKeyValue(Symbol("Game Language"), String("english"));
    PropertySet::ProcessModifiedSets();
    StringCallbackCounter counter;
    Prefs().AddKeyCallback(Symbol("Game Language"), NewMethodDelegate<StringCallbackCounter, String>(
                                                        &counter, &StringCallbackCounter::OnString));
    SetCurLanguage(Symbol("french"));
    PropertySet::ProcessModifiedSets();
    SetCurLanguage(Symbol("french"));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(counter.mCalls, 1);
    EXPECT_EQ(GameLanguage(), String("french"));
    Prefs().RemoveAllCallbacks(&counter, Symbol("Game Language"));
}

TEST_F(LocalizationFixture, WithoutAnEnglishEntryTheFallbackWritesNothing)
{
    Prefs().SetKeyValue(Symbol("Game Language"), String("klingon"));
    SetCurLanguage(Symbol("klingon"));
    EXPECT_EQ(GameLanguage(), String("klingon"));
    SetCurLanguage(Symbol());
    EXPECT_EQ(GameLanguage(), String("klingon"));
}

TEST_F(LocalizationFixture, StartUpReadsTheProjectLanguagesAndVersion)
{
    AddPatchSet("german");
    Handle<PropertySet> file = MakeCachedPropertySet("project_localization.prop");
    Map<Symbol, Language> declared;
    declared[Symbol("german")] = MakeLanguage("german", 0);
    declared[Symbol("arabic")] = MakeLanguage("arabic", 30, Language::eFlag_RightToLeft);
    file.GetObject()->SetKeyValue(Symbol("Loc: Languages"), declared);
    file.GetObject()->SetKeyValue(Symbol("Loc: Version"), uint32_t{2});
    InitLocalization();
    EXPECT_EQ(Localization::GetLocalizationVersion(), 2u);
    ASSERT_EQ(Localization::GetLanguages().size(), 2u);
    EXPECT_EQ(Localization::FindLanguage(Symbol("german"))->mIndex, 2u);
    EXPECT_TRUE(Localization::FindLanguage(Symbol("german"))->mFlags.Test(Language::eFlag_Installed));

    Prefs().SetKeyValue(Symbol("Game Language"), String("arabic"));
    EXPECT_TRUE(IsGameLanguageRightToLeft());
    Prefs().SetKeyValue(Symbol("Game Language"), String("german"));
    EXPECT_FALSE(IsGameLanguageRightToLeft());
}

TEST_F(LocalizationFixture, ThePlatformLanguageIsWrittenIntoTheProjectLanguageFile)
{
    Handle<PropertySet> file = MakeCachedPropertySet("project_language.prop");
    for (const char* given : {"german", ""})
    {
        SCOPED_TRACE(given);
        LoadProjectLanguageSettings(String(given));
        const String expected(*given != '\0' ? given : "english");
        EXPECT_EQ(*file.GetObject()->GetKeyValue<String>(Symbol("System Language")), expected);
        EXPECT_EQ(*file.GetObject()->GetKeyValue<String>(Symbol("Game Language")), expected);
    }
}

TEST(LocalizeInfoTest, MatchScoreCountsTheFlagsOfThisValueWhenOneIsShared)
{
    struct Case
    {
        uint32_t mThis;
        uint32_t mOther;
        int32_t mScore;
    };
    for (const Case& c : {Case{0x301, 0x101, 102}, Case{0x301, 0x401, 100}, Case{0x302, 0x101, 2},
                          Case{0x001, 0x001, 100}, Case{0x101, 0x102, 1}})
    {
        SCOPED_TRACE(c.mThis);
        LocalizeInfo a;
        a.mFlags.mFlags = c.mThis;
        LocalizeInfo b;
        b.mFlags.mFlags = c.mOther;
        EXPECT_EQ(a.MatchScore(b), c.mScore);
    }
}

TEST(LocalizeInfoTest, FlagIndicesOutsideZeroToTwentyThreeSetNoBit)
{
    LocalizeInfo info;
    for (int32_t index : {-1, 24, 31})
        info.SetLocalizationFlag(index);
    EXPECT_EQ(info.mFlags.mFlags, 0u);
    info.SetLocalizationFlag(0);
    info.SetLocalizationFlag(23);
    EXPECT_EQ(info.mFlags.mFlags, 0x80000100u);
    EXPECT_TRUE(info.SetDefaultLanguage());
    EXPECT_EQ(info.GetLanguageIndex(), 1);
}

TEST_F(LocalizationFixture, TheSelectorFollowsTheOlderDatabaseNameWhileTheDialogSystemIsOff)
{
    Localization::RegisterLanguage(MakeLanguage("english", 1));
    LocalizeInfo selector;
    selector.mFlags.mFlags = 0xFFFF;
    GetLanguageSelector(selector, nullptr);
    // "english.langdb" is no language name: no index.
    EXPECT_EQ(selector.mFlags.mFlags, 0u);
    EXPECT_EQ(*Prefs().GetKeyValue<String>(Symbol("Game Language Database")), String("english.langdb"));
    Localization::RegisterLanguage(MakeLanguage("english.langdb", 9));
    GetLanguageSelector(selector, nullptr);
    EXPECT_EQ(selector.mFlags.mFlags, 9u);
}

TEST_F(LocalizationFixture, BuildingASelectorSetsTheFlagsOfEnabledLocalisationSets)
{
    Localization::RegisterLanguage(MakeLanguage("french", 3));
    Prefs().SetKeyValue(Symbol("Game Language"), String("french"));
    AddPatchSet("french", true);        // a language: skipped
    AddPatchSet("loc_censored", true);  // flag 2
    AddPatchSet("loc_disabled", false); // flag 4, not enabled
    AddPatchSet("loc_unknown", true);   // not in the registry
    LocalizationRegistry registry;
    registry.mFlagIndexMap[Symbol("french")] = 0;
    registry.mFlagIndexMap[Symbol("loc_censored")] = 2;
    registry.mFlagIndexMap[Symbol("loc_disabled")] = 4;
    LocalizeInfo selector;
    BuildLocalizeInfo(selector, registry);
    EXPECT_EQ(selector.mFlags.mFlags, 0x403u);
    EXPECT_TRUE(IsLanguageName(Symbol("traditional_chinese")));
    EXPECT_FALSE(IsLanguageName(Symbol("vietnamese")));
}
} // namespace
