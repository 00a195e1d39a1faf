// A started engine re-points the loaded dialogs whose lines live in a side file when "Game
// Language" changes; dialogs with embedded lines keep them, and a language that could name a path
// changes nothing.

#include "ShellTestSupport.h"

#include "app/prefs/EnginePrefsTable.h"
#include "dlg/Dlg.h"
#include "properties/PropertySet.h"

TEST(DialogLanguageStepsTest, AGameLanguageChangeRepointsSideFileDialogs)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    {
        PropertySet prefs;
        BindEnginePrefKeys(prefs, false);
        Dlg sideFile;
        sideFile.mName = "Intro.dlog";
        sideFile.mFlags.Set(Dlg::eFlag_LanguageSideFile);
        sideFile.mLangDB.AddToLoadedList();
        Dlg embedded;
        embedded.mName = "Plain.dlog";
        embedded.mLangDB.AddToLoadedList();

        struct Case
        {
            const char* language;
            const char* sideFileName;
        };
        const Case cases[] = {
            {"french", "intro_french.landb"},
            {"German", "intro_german.landb"},
            {"../spanish", "intro_german.landb"},
            {"english", "intro_english.landb"},
        };
        for (const Case& row : cases)
        {
            SCOPED_TRACE(row.language);
            prefs.SetKeyValue(Symbol("Game Language"), String(row.language));
            PropertySet::ProcessModifiedSets();
            EXPECT_EQ(sideFile.mhLangDBSideFile.GetObjectName(), Symbol(row.sideFileName));
            EXPECT_FALSE(sideFile.mLangDB.IsInLoadedList());
            EXPECT_TRUE(embedded.mhLangDBSideFile.IsEmpty());
            EXPECT_TRUE(embedded.mLangDB.IsInLoadedList());
        }
        UnbindEnginePrefKeys(prefs);
        embedded.mLangDB.RemoveFromLoadedList();
    }
    GameEngine::Shutdown();
}
