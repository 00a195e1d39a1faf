// The material tables inside an engine life: the render start builds them before the render thread
// runs, and they outlive the life (nothing frees them).

#include "ShellTestSupport.h"

#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialTables.h"

TEST(MaterialTablesStepTest, TheRenderStartBuildsTheMaterialTables)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ASSERT_NE(GetMaterialPassDesc(0)->mName, nullptr);
    EXPECT_STREQ(GetMaterialPassDesc(0)->mName, "Main");
    EXPECT_EQ(GetMaterialShaderStageDesc(2)->mUniformBufferParameterType, 28);
    EXPECT_EQ(FindMaterialChannelByName("opacity"), 38);
    EXPECT_NE(GetMaterialPropertyValueType(6), nullptr);
    GameEngine::Shutdown();
    EXPECT_STREQ(GetMaterialPassDesc(0)->mName, "Main");
}
