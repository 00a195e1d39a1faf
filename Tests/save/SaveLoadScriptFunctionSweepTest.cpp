// The save-and-load and bundle script functions swept with awkward arguments
// (support/ScriptArgumentSweep.h) in the booted host's state, with a user folder to save into: those
// that would end the running game (a load, a new game, a reset) are left out.

#include "SaveLoadTestSupport.h"

#include "script/host/ScriptManager.h"
#include "support/ScriptArgumentSweep.h"

#include <filesystem>

namespace
{
const scriptsweep::Rules kSaveSweepRules = {
    {"LoadGame", "NewGame", "ResetGame", "Execute"},
    {},
    {
        {"SaveGame", 1},
        {"SaveGameToBundle", 1},
        {"SaveGameIncremental", 1},
        {"SaveLoadClearRuntimeProperties", 0},
        {"SaveLoadGetRuntimeProperties", 1},
        {"SaveLoadPreSave", 0},
        {"SaveLoadPostSave", 0},
        {"SetSaveFinishedCallback", 0},
        {"IsSaving", 1},
        {"SetupSaveIndicatorFlipBook", 1},
        {"SetupSaveIndicatorSpinner", 1},
        {"SetSaveIndicatorColors", 1},
        {"SetupSaveIndicatorDisplay", 1},
        {"DbgListSaveData", 0},
        {"CacheSaveGameImage", 0},
        {"GetSaveGameImage", 1},
        {"SaveLoadSetSaveDisplayName", 0},
        {"SaveLoadGetSystemWriteOpUnderwayMessage", 1},
        {"SaveLoadRemoveUserFiles", 0},
        {"SaveLoadHasAvailableSpace", 1},
        {"SaveLoadCreateBanner", 1},
        {"BundleCreateResource", 1},
        {"BundleRemoveResource", 1},
        {"BundleGetResource", 1},
        {"BundleGetResources", 1},
    },
    {"SaveLoadGetRuntimeProperties"},
    &ScriptManager::Update,
};

class SaveLoadScriptFunctionSweep : public savetest::SaveLoadTest
{
protected:
    void SetUp() override
    {
        SaveLoadTest::SetUp();
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        SaveLoadTest::TearDown();
    }
};
} // namespace

TEST_F(SaveLoadScriptFunctionSweep, EverySaveAndBundleFunctionSurvivesAwkwardArguments)
{
    // The save-and-load category (the scene layer's part with the runtime sets, and the save layer's)
    // and the bundles category.
    const std::vector<const ScriptFunctionCategory*> categories = scriptsweep::RegisteredCategoriesNumbered({46, 47});
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(scriptsweep::Sweep(GetLuaState(), categories, kSaveSweepRules), 25);
    // Every save the sweep made was on disk when its call returned.
    EXPECT_FALSE(IsSavingBundles());
    // The names that reduce to a file name were saved; no write left a partial file behind.
    int saved = 0;
    for (const auto& file : std::filesystem::directory_iterator(UserFolder().mPath))
    {
        EXPECT_EQ(file.path().extension(), ".bundle") << file.path();
        ++saved;
    }
    EXPECT_GT(saved, 0);
}
