// The platform-services and console-services script functions swept with awkward arguments
// (support/ScriptArgumentSweep.h) in the booted host's state, over a platform whose registry and user folders are
// temporary.

#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformScriptFunctions.h"
#include "app/platform/PlatformSettings.h"
#include "app/platform/StoreClients.h"
#include "app/platform/TextEntryDialogs.h"
#include "script/host/ScriptManager.h"
#include "support/ScriptArgumentSweep.h"
#include "support/TestFolderLocation.h"

namespace
{
const scriptsweep::Rules kPlatformSweepRules = {
    {"LoadGame", "NewGame", "ResetGame", "Execute"}, {}, {}, {}, &ScriptManager::Update};

class PlatformScriptFunctionSweep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = Platform::GetSettings();
        Platform::GetSettings().configFolder = String((mFolder.mPath / "config").string().c_str());
        Platform::GetSettings().documentsFolder = String((mFolder.mPath / "Documents").string().c_str());
        Platform::Create();
        ASSERT_TRUE(AddPlatformScriptFunctions());
        ASSERT_TRUE(AddConsoleServiceScriptFunctions());
        // The platform services and the console-style services.
        mCategories = scriptsweep::RegisteredCategoriesNumbered({44, 64});
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        RemoveConsoleServiceScriptFunctions();
        RemovePlatformScriptFunctions();
        Platform::Destroy();
        Platform::GetSettings() = mSavedSettings;
        ResetTextEntryDialogs();
        ForgetStoreClientsForTesting();
    }

    TempFolder mFolder{"platform_sweep"};
    PlatformSettings mSavedSettings;
    std::vector<const ScriptFunctionCategory*> mCategories;
};
} // namespace

TEST_F(PlatformScriptFunctionSweep, EveryPlatformAndConsoleServiceFunctionSurvivesAwkwardArguments)
{
    ASSERT_EQ(mCategories.size(), 2u);
    EXPECT_GT(scriptsweep::Sweep(GetLuaState(), mCategories, kPlatformSweepRules), 0);
}
