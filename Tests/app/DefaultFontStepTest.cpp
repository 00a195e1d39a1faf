// The default font inside an engine life: initialisation step 50 loads "default.font" into the static
// render resources, so that debug text has a font from the first frame on, and the render teardown
// lets it go.

#include "ShellTestSupport.h"

#include "render/Font.h"
#include "render/StaticRenderResources.h"
#include "support/F10Font.h"

#include <cstring>

namespace
{
const Font* gFontBeforeStep = nullptr;
const Font* gFontAfterStep = nullptr;
bool gStep50Seen = false;
bool gStep51Seen = false;

// Places "F10" in the object cache as "default.font" just before step 50 runs (the cache exists from
// step 15 on), and reads the default font when the next step begins.
void CacheDefaultFontBeforeStep50(EngineStepTable table, const EngineStep& step)
{
    if (table != EngineStepTable::Initialize)
        return;
    if (std::strcmp(step.id, "50") == 0)
    {
        gStep50Seen = true;
        gFontBeforeStep = GetDefaultFont();
        CacheFont(MakeF10Font(), "default.font");
    }
    else if (std::strcmp(step.id, "51") == 0)
    {
        gStep51Seen = true;
        gFontAfterStep = GetDefaultFont();
    }
}
} // namespace

TEST(DefaultFontStepTest, InitialisationLoadsTheDefaultFontAndTheTeardownLetsItGo)
{
    gFontBeforeStep = gFontAfterStep = nullptr;
    gStep50Seen = gStep51Seen = false;
    SetEngineStepTraceHook(&CacheDefaultFontBeforeStep50);
    const bool started = GameEngine::InitializeOnce(nullptr);
    SetEngineStepTraceHook(nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(gStep50Seen);
    ASSERT_TRUE(gStep51Seen);
    EXPECT_EQ(gFontBeforeStep, nullptr);
    ASSERT_NE(gFontAfterStep, nullptr);
    EXPECT_STREQ(gFontAfterStep->mName.c_str(), "F10");
    EXPECT_EQ(GetDefaultFont(), gFontAfterStep);
    GameEngine::Shutdown();
    EXPECT_EQ(GetDefaultFont(), nullptr);
}
