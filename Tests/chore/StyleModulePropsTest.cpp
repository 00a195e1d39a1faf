// The style module's property file and the names of guides' idles files.

#include <filesystem>

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "chore/Style.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "support/TestFolderLocation.h"

namespace
{
TEST(StyleModulePropsTest, TheModuleFileHoldsEverySlotKeyEmptyAndASecondRunWritesNothing)
{
    TempFolder temp("style module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<style module test>/"));
    Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(Style::CreateModuleProps(location));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_style.prop"), written));
    EXPECT_EQ(written.GetNumKeys(false), 1 + 10 + 1 + 5 + 5);
    ASSERT_NE(written.GetKeyValue<bool>(Symbol("Style Idles On")), nullptr);
    EXPECT_FALSE(*written.GetKeyValue<bool>(Symbol("Style Idles On")));
    for (const char* key : {"Style Idle", "Style Guide", "Style Idle2", "Style Guide2", "Style Idle3", "Style Guide3",
                            "Style Idle4", "Style Guide4", "Style Idle5", "Style Guide5", "User Idle 1", "User Idle 2",
                            "User Idle 3", "User Idle 4", "User Idle 5"})
    {
        SCOPED_TRACE(key);
        ASSERT_NE(written.GetKeyValue<String>(Symbol(key)), nullptr);
        EXPECT_TRUE(written.GetKeyValue<String>(Symbol(key))->empty());
    }
    const AnimOrChore* base = written.GetKeyValue<AnimOrChore>(Symbol("Style Base Idle"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetName(), Symbol());
    for (const char* key :
         {"Style Idle Props 1", "Style Idle Props 2", "Style Idle Props 3", "Style Idle Props 4", "Style Idle Props 5"})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(written.GetKeyMetaClassDescription(Symbol(key)), GetMetaClassDescription<PropertySet>());
    }

    const auto stamp = std::filesystem::last_write_time(temp.mPath / "module_style.prop");
    ASSERT_TRUE(Style::CreateModuleProps(location));
    EXPECT_EQ(folder->mCreates, 1);
    EXPECT_EQ(std::filesystem::last_write_time(temp.mPath / "module_style.prop"), stamp);
}

TEST(StyleModulePropsTest, AGuidesIdlesFileIsItsBaseNameWithTheIdlesSuffix)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Guides/Calm.style", "Calm-IDLES.prop"},
        {"Calm.style", "Calm-IDLES.prop"},
        {"Calm", "Calm-IDLES.prop"},
        {"Acts\\sam.v2.style", "sam.v2-IDLES.prop"},
    };
    for (const auto& [guide, expected] : cases)
        EXPECT_EQ(Style::GetIdlesPropName(String(guide)), String(expected)) << guide;
}
} // namespace
