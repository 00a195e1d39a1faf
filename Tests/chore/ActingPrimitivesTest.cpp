// The acting layer's default files: the transition map module file and the animation groups'
// colours and priorities in the project's primitives folder.

#include <filesystem>

#include <gtest/gtest.h>

#include "animation/TransitionMap.h"
#include "chore/ActingPrimitives.h"
#include "properties/PropertyFileIO.h"
#include "support/TestFolderLocation.h"

namespace
{
struct ExpectedGroup
{
    const char* name;
    Color color;
    int32_t priority;
};

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const ExpectedGroup kExpectedGroups[] = {
    {"AG_ArmLeft", kWhite, 3},
    {"AG_ArmRight", kWhite, 3},
    {"AG_BodyLower", kWhite, 1},
    {"AG_BodyUpper", kWhite, 1},
    {"AG_BrowLeft", kWhite, 6},
    {"AG_BrowRight", kWhite, 6},
    {"AG_Brows", kWhite, 5},
    {"AG_Extra", kWhite, 4},
    {"AG_EyeLids", kWhite, 5},
    {"AG_Eyes", kWhite, 5},
    {"AG_Face", {0.85f, 0.9f, 1.0f, 1.0f}, 4},
    {"AG_FingersLeft", kWhite, 5},
    {"AG_FingersRight", kWhite, 5},
    {"AG_FootLeft", kWhite, 3},
    {"AG_FootRight", kWhite, 3},
    {"AG_Hair", kWhite, 4},
    {"AG_HandLeft", kWhite, 4},
    {"AG_HandRight", kWhite, 4},
    {"AG_Head", {0.6f, 0.8f, 1.0f, 1.0f}, 3},
    {"AG_IndexFLeft", kWhite, 6},
    {"AG_IndexFRight", kWhite, 6},
    {"AG_LegLeft", kWhite, 2},
    {"AG_LegRight", kWhite, 2},
    {"AG_Mouth", kWhite, 5},
    {"AG_Neck", {0.4f, 0.6f, 0.95f, 1.0f}, 2},
    {"AG_Root", kWhite, 0},
    {"AG_ShoulderLeft", kWhite, 2},
    {"AG_ShoulderRight", kWhite, 2},
    {"AG_Skirt", kWhite, 2},
    {"AG_Tail", kWhite, 3},
    {"AG_ThumbLeft", kWhite, 6},
    {"AG_ThumbRight", kWhite, 6},
};

TEST(ActingPrimitivesTest, BothFilesHoldTheirKeysAndASecondRunWritesNothing)
{
    TempFolder moduleFolder("acting modules");
    TempFolder primitivesFolder("acting primitives");
    Ptr<TestFolderLocation> modules(new TestFolderLocation(moduleFolder.mPath, "<acting primitives modules>/"));
    Ptr<TestFolderLocation> primitives(
        new TestFolderLocation(primitivesFolder.mPath, ActingPrimitives::kPrimitivesLocationName));
    ActingPrimitives::CreateProjectProps(Ptr<ResourceConcreteLocation>(modules.Get()));
    EXPECT_EQ(modules->mCreates, 1);
    EXPECT_EQ(primitives->mCreates, 1);

    PropertySet module;
    ASSERT_TRUE(
        ReadPrefsFile(Ptr<ResourceConcreteLocation>(modules.Get()), String("module_transition_map.prop"), module));
    EXPECT_EQ(module.GetNumKeys(false), 1);
    const Handle<TransitionMap>* map = module.GetKeyValue<Handle<TransitionMap>>(Symbol("Transition Map- Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsEmpty());

    PropertySet groups;
    ASSERT_TRUE(
        ReadPrefsFile(Ptr<ResourceConcreteLocation>(primitives.Get()), String("anim_group_properties.prop"), groups));
    EXPECT_EQ(groups.GetNumKeys(false), static_cast<int32_t>(std::size(kExpectedGroups)));
    for (const ExpectedGroup& row : kExpectedGroups)
    {
        SCOPED_TRACE(row.name);
        const ResourceGroupInfo* info = groups.GetKeyValue<ResourceGroupInfo>(Symbol(row.name));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->mColor, row.color);
        EXPECT_EQ(info->mPriority, row.priority);
    }

    const auto moduleStamp = std::filesystem::last_write_time(moduleFolder.mPath / "module_transition_map.prop");
    const auto groupStamp = std::filesystem::last_write_time(primitivesFolder.mPath / "anim_group_properties.prop");
    ActingPrimitives::CreateProjectProps(Ptr<ResourceConcreteLocation>(modules.Get()));
    EXPECT_EQ(modules->mCreates, 1);
    EXPECT_EQ(primitives->mCreates, 1);
    EXPECT_EQ(std::filesystem::last_write_time(moduleFolder.mPath / "module_transition_map.prop"), moduleStamp);
    EXPECT_EQ(std::filesystem::last_write_time(primitivesFolder.mPath / "anim_group_properties.prop"), groupStamp);
    // A location outlives its holders: renamed, it no longer answers to the primitives name.
    primitives->mName = Symbol("<acting primitives retired>/");
}

TEST(ActingPrimitivesTest, WithoutAPrimitivesFolderOnlyTheModuleFileIsWritten)
{
    TempFolder moduleFolder("acting modules alone");
    Ptr<TestFolderLocation> modules(new TestFolderLocation(moduleFolder.mPath, "<acting primitives alone>/"));
    ASSERT_FALSE(ResourceLocationFind(Symbol(ActingPrimitives::kPrimitivesLocationName)));
    ActingPrimitives::CreateProjectProps(Ptr<ResourceConcreteLocation>(modules.Get()));
    EXPECT_EQ(modules->mCreates, 1);
    EXPECT_TRUE(std::filesystem::exists(moduleFolder.mPath / "module_transition_map.prop"));
    EXPECT_FALSE(std::filesystem::exists(moduleFolder.mPath / "anim_group_properties.prop"));
}
} // namespace
