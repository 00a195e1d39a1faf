// The save-and-load and bundle script functions as scripts call them: save naming, the load's render
// delay, the patch-set lists of new games and resets, the bundle functions and the fixed answers of
// what this platform does not have.

#include "SaveLoadTestSupport.h"

#include "properties/PropertySet.h"
#include "scene/SceneTestSupport.h"
#include "scene/camera/CameraLayer.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaResourceArguments.h"
#include "support/ConsoleCapture.h"
#include "support/WorkerServices.h"

#include "lua.hpp"

#include <filesystem>

using savetest::SaveLoadTest;
using scenetest::FirstScriptResult;

namespace
{
class SaveLoadScriptFunctionsTest : public SaveLoadTest
{
protected:
    void SetUp() override
    {
        SaveLoadTest::SetUp();
        BootScripting(false, false);
        ResetRenderDelayFrames();
    }
    void TearDown() override
    {
        ShutdownScripting();
        ResetRenderDelayFrames();
        SaveLoadTest::TearDown();
    }

    static void SetGlobalHandle(const char* name, const HandleBase& handle)
    {
        lua_State* L = GetLuaState();
        PushHandle(L, handle);
        lua_setglobal(L, name);
    }
};

TEST_F(SaveLoadScriptFunctionsTest, FeaturesThisPlatformLacksGiveTheirFixedAnswers)
{
    const struct
    {
        const char* call;
        const char* answer;
    } cases[] = {
        {"SaveLoadHasAvailableSpace(1, 2)", "true"},
        {"SaveLoadCreateBanner('x')", "false"},
        {"SetupSaveIndicatorFlipBook({})", "false"},
        {"SetupSaveIndicatorSpinner()", "false"},
        {"SetSaveIndicatorColors(1, 2, 3)", "false"},
        {"SetupSaveIndicatorDisplay()", "false"},
        {"GetSaveGameImage('slot')", "nil"},
        {"SaveGameIncremental('slot', true)", ""},
        {"SaveLoadGetSystemWriteOpUnderwayMessage()", ""},
        {"select('#', DbgListSaveData())", "0"},
        {"select('#', CacheSaveGameImage('slot'))", "0"},
        {"select('#', SaveLoadSetSaveDisplayName('slot'))", "0"},
        {"select('#', SaveLoadRemoveUserFiles())", "0"},
        {"IsSaving()", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstScriptResult((std::string("return tostring(") + c.call + ")").c_str()), c.answer) << c.call;
}

TEST_F(SaveLoadScriptFunctionsTest, SaveGameKeepsTheFileNameAndSavesABundleInTheUserFolder)
{
    const struct
    {
        const char* name;
        const char* answer;
    } cases[] = {
        {"a/b/c.sav", "c.bundle"},
        {"saves\\\\slot1", "slot1.bundle"},
        {"pak!inside.bundle", "inside.bundle"},
        {"", "nil"},
        {"folder/", "nil"},
    };
    for (const auto& c : cases)
    {
        const std::string call = std::string("return tostring(SaveGame('") + c.name + "'))";
        EXPECT_EQ(FirstScriptResult(call.c_str()), c.answer) << c.name;
        if (std::string(c.answer) != "nil")
        {
            EXPECT_TRUE(std::filesystem::exists(PathOf(c.answer))) << c.name;
        }
    }
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), 0);
}

// With workers the bundle's write runs as a job: SaveGame still answers only once it has ended.
TEST_F(SaveLoadScriptFunctionsTest, ThreadedSaveGameAnswersOnceTheWriteHasEnded)
{
    WorkerServices workers;
    EXPECT_EQ(FirstScriptResult("local name = SaveGame('slot') return tostring(name) .. ' ' .. tostring(IsSaving())"),
              "slot.bundle false");
    EXPECT_EQ(SaveLoadManager::GetSaveNesting(), 0);
    EXPECT_TRUE(std::filesystem::exists(PathOf("slot.bundle")));
    // A second save over the first likewise.
    EXPECT_EQ(FirstScriptResult("local name = SaveGame('slot') return tostring(name) .. ' ' .. tostring(IsSaving())"),
              "slot.bundle false");
}

TEST_F(SaveLoadScriptFunctionsTest, LoadGameRaisesTheRenderDelayToThreeAndRecordsTheRequest)
{
    EXPECT_EQ(FirstScriptResult("return tostring(SaveGame('slot'))"), "slot.bundle");
    EXPECT_EQ(FirstScriptResult("return tostring(LoadGame('slot.bundle'))"), "true");
    EXPECT_EQ(GetRenderDelayFrames(), 3);
    EXPECT_EQ(SaveLoadManager::GetLoadBundle().GetObjectName(), Symbol("slot.bundle"));

    RaiseRenderDelayFrames(10);
    EXPECT_EQ(FirstScriptResult("return tostring(LoadGame('slot'))"), "true");
    EXPECT_EQ(GetRenderDelayFrames(), 10);
}

// A load that cannot be made is refused at once: no request, no skipped frames, false to the script
// and a line that names the bundle.
TEST_F(SaveLoadScriptFunctionsTest, LoadGameOfNoLoadableSaveAnswersFalseAndRequestsNothing)
{
    NewBundle("recordless.bundle");
    const struct
    {
        const char* call;
        const char* named;
    } cases[] = {
        {"LoadGame(nil)", nullptr},
        {"LoadGame('nowhere')", "nowhere"},
        {"LoadGame('recordless.bundle')", "recordless.bundle"},
    };
    for (const auto& c : cases)
    {
        ConsoleCapture console;
        EXPECT_EQ(FirstScriptResult((std::string("return tostring(") + c.call + ")").c_str()), "false") << c.call;
        EXPECT_EQ(GetRenderDelayFrames(), 0) << c.call;
        EXPECT_TRUE(SaveLoadManager::GetLoadBundle().IsEmpty()) << c.call;
        if (c.named == nullptr)
            continue;
        const std::vector<std::string> lines = console.TextsOf("SaveLoadManager");
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    }
}

TEST_F(SaveLoadScriptFunctionsTest, NewGameKeepsTheEnabledDynamicSetsAndResetGameItsTable)
{
    PatchSet("dynamic", ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Dynamic);
    PatchSet("bootable", ResourcePatchSet::eFlag_Enabled | ResourcePatchSet::eFlag_Bootable);
    PatchSet("disabled", ResourcePatchSet::eFlag_Dynamic);

    FirstScriptResult("NewGame('game.lua')");
    EXPECT_EQ(SaveLoadManager::GetNewGameLuaFile(), String("game.lua"));
    EXPECT_EQ(std::vector<Symbol>(SaveLoadManager::GetNewGamePatchSets().begin(),
                                  SaveLoadManager::GetNewGamePatchSets().end()),
              std::vector<Symbol>{Symbol("dynamic")});

    FirstScriptResult("ResetGame('reset.lua', {'one', 'two'})");
    EXPECT_EQ(SaveLoadManager::GetNewGameLuaFile(), String("reset.lua"));
    EXPECT_EQ(SaveLoadManager::GetNewGamePatchSets().size(), 2u);

    FirstScriptResult("ResetGame('reset.lua', 7)");
    EXPECT_TRUE(SaveLoadManager::GetNewGamePatchSets().empty());
}

TEST_F(SaveLoadScriptFunctionsTest, BundleFunctionsCreateFindFilterAndRemoveEntries)
{
    SetGlobalHandle("gBundle", NewBundle("script.bundle"));
    EXPECT_EQ(FirstScriptResult("return tostring(rawequal(BundleCreateResource(gBundle, 'one.save'), "
                                "BundleCreateResource(gBundle, 'one.save')))"),
              "true");
    EXPECT_EQ(FirstScriptResult("return tostring(BundleCreateResource(gBundle, 'two.nosuchtype'))"), "nil");
    FirstScriptResult("BundleCreateResource(gBundle, 'two.prop')");
    const struct
    {
        const char* filter;
        const char* count;
    } cases[] = {
        {"", "2"}, {", 'save'", "1"}, {", 'SaveGame'", "1"}, {", 'prop'", "1"}, {", 'neither'", "2"},
    };
    for (const auto& c : cases)
    {
        const std::string call = std::string("return #BundleGetResources(gBundle") + c.filter + ")";
        EXPECT_EQ(FirstScriptResult(call.c_str()), c.count) << c.filter;
    }
    EXPECT_EQ(FirstScriptResult("return tostring(BundleGetResource(gBundle, 'one.save') ~= nil)"), "true");
    EXPECT_EQ(FirstScriptResult("return tostring(BundleRemoveResource(gBundle, 'one.save'))"), "true");
    EXPECT_EQ(FirstScriptResult("return tostring(BundleGetResource(gBundle, 'one.save'))"), "nil");
    EXPECT_EQ(FirstScriptResult("return #BundleGetResources('no such bundle')"), "0");
}

TEST_F(SaveLoadScriptFunctionsTest, SaveGameToBundleFillsTheBundleWithoutWritingIt)
{
    const HandleBase bundle = NewBundle("filled.bundle");
    SetGlobalHandle("gBundle", bundle);
    EXPECT_EQ(FirstScriptResult("return tostring(SaveGameToBundle(gBundle))"), "true");
    EXPECT_NE(RecordOf(bundle), nullptr);
    EXPECT_FALSE(std::filesystem::exists(PathOf("filled.bundle")));
    EXPECT_EQ(FirstScriptResult("return tostring(SaveGameToBundle('no such bundle'))"), "false");
}

TEST_F(SaveLoadScriptFunctionsTest, BundleFunctionsRefuseTheScriptObjectOfAnotherResource)
{
    for (const char* call : {"return tostring(SaveGameToBundle(gNotBundle))", "return tostring(LoadGame(gNotBundle))"})
    {
        SCOPED_TRACE(call);
        PropertySet set;
        set.SetKeyValue(Symbol("speed"), 2.0f);
        SetGlobalHandle("gNotBundle", set.GetHandle());
        EXPECT_EQ(FirstScriptResult(call), "false");
        EXPECT_EQ(set.GetNumKeys(false), 1);
        FirstScriptResult("gNotBundle = nil");
        DeleteScriptObject(FindScriptObject(set.GetHandle().GetHandleObjectInfo()).Get());
    }
}

TEST_F(SaveLoadScriptFunctionsTest, PreAndPostSaveNestAndTheCallbackRunsAtTheOutermostEnd)
{
    FirstScriptResult("SetSaveFinishedCallback('gFinished = (gFinished or 0) + 1')");
    FirstScriptResult("SaveLoadPreSave() SaveLoadPreSave() SaveLoadPostSave()");
    EXPECT_EQ(FirstScriptResult("return tostring(gFinished)"), "nil");
    FirstScriptResult("SaveLoadPostSave()");
    EXPECT_EQ(FirstScriptResult("return tostring(gFinished)"), "1");
    EXPECT_EQ(mPlatform.mBegins, 1);
    EXPECT_EQ(mPlatform.mEnds, 1);
}
} // namespace
