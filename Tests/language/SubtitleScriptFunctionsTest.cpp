// The subtitle script functions and the language category's line advance, called from Lua.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "dialog/DialogInstance.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "language/Subtitle.h"
#include "scene/SceneTestSupport.h"
#include "script/host/ScriptManager.h"

namespace
{
std::vector<std::pair<Agent*, PlaybackController*>> gScriptTextDisplays;

void RecordScriptTextDisplay(Agent* agent, PlaybackController* controller)
{
    gScriptTextDisplays.emplace_back(agent, controller);
}

class SubtitleScriptFunctionsTest : public LocalizationFixture
{
protected:
    void SetUp() override
    {
        LocalizationFixture::SetUp();
        BootScripting(false, false);
        static uint32_t sProject = 300;
        mDB.mProjectID = ++sProject;
        mDB.miUniqueID = 1;
        mDB.AddToLoadedList();
        Subtitle::ClearPendingList();
        SetSubtitleTextDisplayHook(&RecordScriptTextDisplay);
        gScriptTextDisplays.clear();
    }

    void TearDown() override
    {
        mSubtitles.clear();
        mControllers.clear();
        PlaybackController::FlushDeleted();
        SetSubtitleTextDisplayHook(nullptr);
        ShutdownScripting();
        mDB.RemoveFromLoadedList();
        mScenes = scenetest::SceneHolder();
        LocalizationFixture::TearDown();
    }

    // A line of the test database with the id, text and prefix, and a subtitle playing it on a new
    // controller.
    Subtitle& AddSubtitle(uint32_t id, const char* text, const char* prefix = "")
    {
        LanguageRes& line = mDB.mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.mResName = Symbol(String::Format("script_subtitle_%u_%u.lang", mDB.mProjectID, id));
        LanguageResLocal* local = line.GetOrCreateLocalData(mDB.GetLanguageSelector(), true);
        local->mText = text;
        local->mPrefix = prefix;
        mControllers.emplace_back(PlaybackController::New());
        mControllers.back()->mEffectiveContribution = 0.0f;
        mSubtitles.push_back(std::make_unique<Subtitle>());
        mSubtitles.back()->Setup(mControllers.back(), Handle<LanguageRes>::HandleFromName(line.mResName), &mDB);
        return *mSubtitles.back();
    }

    static std::string Run(const std::string& chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk.c_str());
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string("<none>");
    }

    static std::string Call(const char* function, const Subtitle& subtitle)
    {
        return Run(std::string("return tostring(") + function + "(" + std::to_string(subtitle.mSubtitleID) + "))");
    }

    LanguageDB mDB;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::unique_ptr<Subtitle>> mSubtitles;
    scenetest::SceneHolder mScenes;
};

TEST_F(SubtitleScriptFunctionsTest, TheLineQueriesReadTheSubtitlesLine)
{
    // An id with bit 31 set comes back as a negative decimal text.
    const uint32_t id = 0xFFFFFFFBu;
    Subtitle& subtitle = AddSubtitle(id, "Hello [waves] there. {beat} [smiles]", "ANA");
    subtitle.mpController->mLength = 2.5f;
    subtitle.mpController->mEffectiveContribution = 0.75f;
    struct Case
    {
        const char* mpFunction;
        std::string mExpected;
    };
    const Case kCases[] = {
        {"SubtitleGetText", "Hello there."},
        {"SubtitleGetPrefix", "ANA"},
        {"SubtitleGetAgentName", ActorToAgentName(String("ANA")).c_str()},
        {"SubtitleGetTextComments", "waves, smiles"},
        {"SubtitleGetLangResID", std::to_string(static_cast<int32_t>(id))},
        {"SubtitleGetLength", "2.5"},
        {"SubtitleGetContribution", "0.75"},
        {"SubtitleGetDlgInstanceID", "nil"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.mpFunction, subtitle), c.mExpected) << c.mpFunction;
    EXPECT_NE(Call("SubtitleGetController", subtitle), "nil");

    Prefs().SetKeyValue(Symbol("Strip director's comments"), false);
    EXPECT_EQ(Call("SubtitleGetText", subtitle), "Hello [waves] there. {beat} [smiles]");
}

TEST_F(SubtitleScriptFunctionsTest, AnIdNoSubtitleHasGivesTheNeutralResults)
{
    const Subtitle& subtitle = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 1), "Words.");
    const std::string unknown = std::to_string(subtitle.mSubtitleID + 1000);
    const std::pair<const char*, const char*> kCases[] = {
        {"SubtitleGetText", ""},
        {"SubtitleGetPrefix", ""},
        {"SubtitleGetTextComments", ""},
        {"SubtitleGetLangResID", ""},
        {"SubtitleGetLength", "0"},
        {"SubtitleGetContribution", "0"},
        {"SubtitleGetDlgInstanceID", "nil"},
        {"SubtitleGetController", "nil"},
    };
    for (const auto& [function, expected] : kCases)
        EXPECT_EQ(Run(std::string("return tostring(") + function + "(" + unknown + "))"), expected) << function;
}

TEST_F(SubtitleScriptFunctionsTest, TheDialogInstanceComesFromTheControllersRecord)
{
    mControllers.emplace_back(PlaybackController::New());
    auto* record = new DialogInstance::InstanceID;
    record->mID = 17;
    ASSERT_TRUE(mControllers.back()->AddObjData(Symbol("dialog_instance"), record));
    Subtitle& subtitle = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 1), "Words.");
    subtitle.Setup(mControllers[0], subtitle.mhLanguageRes, &mDB);
    EXPECT_EQ(Call("SubtitleGetDlgInstanceID", subtitle), "17");
}

TEST_F(SubtitleScriptFunctionsTest, ASetterKeepsOnlyTheFunctionSetLast)
{
    Run("told = {} "
        "function FirstCreate(id) told[#told + 1] = 'first ' .. id end "
        "function SecondCreate(id) told[#told + 1] = 'second ' .. id end "
        "function OnBegin(id) told[#told + 1] = 'begin ' .. id end "
        "SubtitleSetCreateCallback('FirstCreate') SubtitleSetCreateCallback('SecondCreate') "
        "SubtitleSetBeginSequenceCallback('OnBegin')");
    Subtitle& subtitle = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 1), "Words.");
    subtitle.mFlags = Subtitle::eFlag_BeginsSequence;
    subtitle.mpController->mEffectiveContribution = 1.0f;
    subtitle.Update();
    const std::string id = std::to_string(subtitle.mSubtitleID);
    EXPECT_EQ(Run("return table.concat(told, ',')"), "begin " + id + ",second " + id);
}

TEST_F(SubtitleScriptFunctionsTest, TheAdvancesRequestTheLineTheyName)
{
    Subtitle& longer = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 1), "Longer.");
    Subtitle& shorter = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 2), "Shorter.");
    Subtitle& quiet = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 3), "Quiet.");
    longer.mpController->mLength = 4.0f;
    shorter.mpController->mLength = 1.0f;
    longer.mpController->mEffectiveContribution = 1.0f;
    shorter.mpController->mEffectiveContribution = 1.0f;
    longer.mDialogInstanceID = 9;
    quiet.mDialogInstanceID = 9;
    auto requested = [&] {
        std::vector<bool> flags{longer.mbAdvanceRequested, shorter.mbAdvanceRequested, quiet.mbAdvanceRequested};
        longer.mbAdvanceRequested = shorter.mbAdvanceRequested = quiet.mbAdvanceRequested = false;
        return flags;
    };
    struct Case
    {
        std::string mChunk;
        std::vector<bool> mRequested;
    };
    const Case kCases[] = {
        {"AdvanceActiveSubtitles()", {false, true, false}},
        {"LangAdvanceCurrentLine()", {false, true, false}},
        {"LangAdvanceCurrentLine(-1)", {false, true, false}},
        {"LangAdvanceCurrentLine(9)", {true, false, false}},
        {"LangAdvanceCurrentLine(10)", {false, false, false}},
        {"SubtitleAdvanceToEnd(" + std::to_string(quiet.mSubtitleID) + ")", {false, false, true}},
    };
    for (const Case& c : kCases)
    {
        Run(c.mChunk);
        EXPECT_EQ(requested(), c.mRequested) << c.mChunk;
    }
}

TEST_F(SubtitleScriptFunctionsTest, BindingAndUnbindingReachTheAgentsTextObject)
{
    Scene* scene = mScenes.Make("subtitle_script.scene");
    Agent* reader = scenetest::SceneHolder::AddAgent(scene, "Reader");
    ASSERT_NE(reader, nullptr);
    Subtitle& subtitle = AddSubtitle(MakeLanguageResID(mDB.mProjectID, 1, 1), "Words.");
    const std::string id = std::to_string(subtitle.mSubtitleID);
    Run("SubtitleBindDisplayAgent(" + id + ", 'Reader')");
    EXPECT_EQ(subtitle.mpDisplayAgent.Get(), reader);
    Run("SubtitleUnbindDisplayAgent(" + id + ", 'Reader')");
    // Unbinding reaches the text object only: the subtitle keeps its display agent.
    EXPECT_EQ(subtitle.mpDisplayAgent.Get(), reader);
    using Display = std::pair<Agent*, PlaybackController*>;
    EXPECT_EQ(gScriptTextDisplays, (std::vector<Display>{{reader, subtitle.mpController.Get()}, {reader, nullptr}}));
    subtitle.BindDisplayAgent(nullptr);
}
} // namespace
