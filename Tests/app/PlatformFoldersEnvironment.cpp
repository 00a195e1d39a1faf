// The engine runs of these tests keep the user's folders (preferences, registry file, temporary
// files) in a folder of their own, never in the real home; an engine started without a game folder
// mounts an empty one rather than the folder the tests run in.

#include "app/platform/PlatformSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

class PlatformFoldersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() / ("engine_app_home_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder / "game");
        PlatformSettings& settings = Platform::GetSettings();
        settings.documentsFolder = String(mFolder.string().c_str());
        settings.configFolder = String(mFolder.string().c_str());
        settings.workingFolder = String((mFolder / "game").string().c_str());
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

private:
    std::filesystem::path mFolder;
};

const ::testing::Environment* const kPlatformFolders =
    ::testing::AddGlobalTestEnvironment(new PlatformFoldersEnvironment());

} // namespace
