// The default property files of the modules and project settings, written together into a location.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/GameEngine.h"
#include "app/shell/ModuleDefaultFiles.h"
#include "dlg/DlgModulePropsFiles.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "support/TestFolderLocation.h"

namespace
{
TEST(ModuleDefaultFilesTest, EveryWriterLeavesItsReadableFileAndAgainChangesNothing)
{
    // Inside an engine life, as the shell writes them: the module handles are pointed.
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    {
        TempFolder temp("module_default_files");
        Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<module defaults test>/"));
        const Ptr<ResourceConcreteLocation> location(folder.Get());
        ASSERT_TRUE(WriteModuleDefaultFiles(location));

        size_t count = 0;
        const DefaultFileWriterRow* rows = GetDefaultFileWriterRows(count);
        std::set<std::string> names;
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(rows[i].mpFileName);
            EXPECT_TRUE(names.insert(rows[i].mpFileName).second);
            EXPECT_TRUE(std::filesystem::exists(temp.mPath / rows[i].mpFileName));
            PropertySet read;
            EXPECT_TRUE(ReadPrefsFile(location, String(rows[i].mpFileName), read));
        }
        // One row writes the dialog objects' group files beside its own, the 3D sound's row its
        // parent set, and the event preload's row the common preload file (no game data has one).
        size_t userGroups = 0;
        size_t productionGroups = 0;
        GetDlgUserGroupFileRows(userGroups);
        GetDlgProductionGroupFileRows(productionGroups);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.mPath), std::filesystem::directory_iterator()),
                  static_cast<std::ptrdiff_t>(count + userGroups + productionGroups + 2));
        EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_sound_3d_params.prop"));
        EXPECT_TRUE(std::filesystem::exists(temp.mPath / "common_sound_event_preload.prop"));
        for (const char* joined : {"module_dialog.prop", "module_dialog_choice.prop", "project_lipsync2.prop"})
            EXPECT_EQ(names.count(joined), 1u) << joined;

        // Everything is there already: a second pass creates no file.
        const int creates = folder->mCreates;
        ASSERT_TRUE(WriteModuleDefaultFiles(location));
        EXPECT_EQ(folder->mCreates, creates);
    }
    GameEngine::Shutdown();
}

TEST(ModuleDefaultFilesTest, WithoutALocationTheWritingFails)
{
    EXPECT_FALSE(WriteModuleDefaultFiles(Ptr<ResourceConcreteLocation>()));
}
} // namespace
