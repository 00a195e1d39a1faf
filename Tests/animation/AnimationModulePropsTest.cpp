// The animation's process-wide tables: the module property file and the unit weights.

#include <filesystem>

#include <gtest/gtest.h>

#include "animation/Animation.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/TestFolderLocation.h"

namespace animationmoduleprops
{

int32_t EraseAnimationModuleRecord(HandleObjectInfo* pRecord, void*)
{
    if (pRecord->GetName() != Symbol("module_animation.prop"))
        return HandleObjectInfoTable::eWalk_Continue;
    pRecord->Unload();
    return HandleObjectInfoTable::eWalk_EraseContinue;
}

TEST(AnimationModulePropsTest, ModuleFileIsAnEmptySetWrittenOrMergedIntoALocation)
{
    TempFolder temp("animation module");
    const std::filesystem::path path = temp.mPath / "modules";
    std::filesystem::create_directories(path);
    {
        Ptr<ResourceConcreteLocation> folder = ResourceConcreteLocation_Directory::Create(
            Symbol("<animation modules>/"), String((path.string() + "/").c_str()), false);
        ASSERT_TRUE(folder);
        struct Case
        {
            const char* mpWhat;
            bool mPreset;
        };
        // Written new, then merged into a stored file that already has a key of its own.
        for (const Case& c : {Case{"new", false}, Case{"merged", true}})
        {
            SCOPED_TRACE(c.mpWhat);
            if (c.mPreset)
            {
                PropertySet stored;
                stored.SetKeyValue(Symbol("Kept"), 3);
                ASSERT_TRUE(WritePropertySetToLocation(folder, String("module_animation.prop"), stored));
            }
            ASSERT_TRUE(Animation::RegisterModuleProps(folder));
            EXPECT_TRUE(std::filesystem::exists(path / "module_animation.prop"));
            PropertySet read;
            ASSERT_TRUE(ReadPrefsFile(folder, String("module_animation.prop"), read));
            EXPECT_EQ(read.GetNumKeys(true), c.mPreset ? 1 : 0);
        }
        EXPECT_FALSE(Animation::RegisterModuleProps(Ptr<ResourceConcreteLocation>()));
    }
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&EraseAnimationModuleRecord, nullptr);
}

TEST(AnimationModulePropsTest, UnitWeightsAreAllOne)
{
    ASSERT_EQ(Animation::sUnitWeights.size(), 512u);
    for (size_t i = 0; i < Animation::sUnitWeights.size(); ++i)
        ASSERT_EQ(Animation::sUnitWeights[i], 1.0f) << i;
}

} // namespace animationmoduleprops
