// The memory and viewport script functions: the cache's tuning values (start values, 0 taking the
// script default), the heap and graphics figures with and without a graphics budget, reclaims that
// ask the cache for 64-bit sizes, and the conversions between device, screen and viewport positions
// of a render view centred in the back buffer (nil without a window or with a size of 0). Without
// the walking layer the walking-agent functions give their results without an agent.

#include "../ScriptTestSupport.h"

#include "resources/MemoryFigures.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"
#include "script/functions/EngineServiceSlots.h"

#include <string>

namespace
{
ScriptViewportFigures gViewportTestFigures;

void GetViewportTestFigures(ScriptViewportFigures& figures)
{
    figures = gViewportTestFigures;
}

uint64_t gGraphicsTestBudget = 0;
uint64_t ViewportTestGraphicsBudget()
{
    return gGraphicsTestBudget;
}
uint64_t ViewportTestGraphicsInUse()
{
    return 3u << 20;
}

class MemoryViewportScriptFunctionsTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        // Other suites' scripts may have tuned the cache: every case starts from the start values.
        GetIncrementalEvictionSettings() = IncrementalEvictionSettings();
        GetReclaimSettings() = ReclaimSettings();
        gViewportTestFigures = ScriptViewportFigures();
        gViewportTestFigures.mBackBufferWidth = 1920;
        gViewportTestFigures.mBackBufferHeight = 1080;
        gViewportTestFigures.mViewWidth = 1920;
        gViewportTestFigures.mViewHeight = 800;
        gViewportTestFigures.mClientWidth = 960;
        gViewportTestFigures.mClientHeight = 540;
        gViewportTestFigures.mbHasWindow = true;
        GetScriptViewportSlots().getFigures = &GetViewportTestFigures;
    }
    void TearDown() override
    {
        GetScriptViewportSlots() = ScriptViewportSlots();
        GetIncrementalEvictionSettings() = IncrementalEvictionSettings();
        GetReclaimSettings() = ReclaimSettings();
        RenderServices::ClearHooks();
        ScriptStateTest::TearDown();
    }

    // "x y" of the chunk's vector result, "nil" for nil.
    std::string Pair(const std::string& call)
    {
        return Run(("local v = " + call +
                    " if v == nil then return 'nil' end return string.format('%.6g %.6g %g', v.x, "
                    "v.y, v.z)")
                       .c_str());
    }
};
} // namespace

TEST_F(MemoryViewportScriptFunctionsTest, TuningValuesStartAtTheirValuesAndZeroTakesTheScriptDefault)
{
    EXPECT_FLOAT_EQ(GetReclaimSettings().mMainThreshold, 0.025f);
    EXPECT_FLOAT_EQ(GetIncrementalEvictionSettings().mPoolTimeBudget, 0.0025f);
    Run("MemorySetReclaimParams(0, 0, 0, 0)");
    const ReclaimSettings& reclaim = GetReclaimSettings();
    EXPECT_FLOAT_EQ(reclaim.mMainThreshold, 0.1f);
    EXPECT_FLOAT_EQ(reclaim.mGraphicsThreshold, 0.1f);
    EXPECT_FLOAT_EQ(reclaim.mMainTarget, 0.2f);
    EXPECT_FLOAT_EQ(reclaim.mGraphicsTarget, 0.3f);
    Run("MemorySetReclaimParams(0.05, 'x', nil, 0.4)");
    EXPECT_FLOAT_EQ(reclaim.mMainThreshold, 0.05f);
    EXPECT_FLOAT_EQ(reclaim.mGraphicsThreshold, 0.1f);
    EXPECT_FLOAT_EQ(reclaim.mGraphicsTarget, 0.4f);

    Run("MemorySetIncrementalParams()");
    const IncrementalEvictionSettings& incremental = GetIncrementalEvictionSettings();
    EXPECT_FLOAT_EQ(incremental.mPoolTimeBudget, 0.001f);
    EXPECT_EQ(incremental.mDropCount, 128);
    EXPECT_FLOAT_EQ(incremental.mMainPoolPressure, 0.12f);
    EXPECT_FLOAT_EQ(incremental.mMainOnlyPressure, 0.16f);
    Run("MemorySetIncrementalParams(0.004, 64.7, 32, 0.2, 0.3, 0.4)");
    EXPECT_FLOAT_EQ(incremental.mPoolTimeBudget, 0.004f);
    EXPECT_EQ(incremental.mDropCount, 64);
    EXPECT_EQ(incremental.mVisitCount, 32);
    EXPECT_FLOAT_EQ(incremental.mGraphicsPoolPressure, 0.3f);
    for (const char* call : {"SetBlockedAssetLogging(true, false)", "MemoryReclaimHeap(-5)", "MemoryReclaimVram(0)"})
        EXPECT_EQ(Run((std::string("return select('#', ") + call + ")").c_str()), "0") << call;
}

TEST_F(MemoryViewportScriptFunctionsTest, GraphicsMemoryCountsInTheHeapUntilItHasABudget)
{
    RenderServiceHooks hooks;
    hooks.mGetGraphicsBudget = &ViewportTestGraphicsBudget;
    hooks.mGetGraphicsInUse = &ViewportTestGraphicsInUse;
    RenderServices::SetHooks(hooks);
    gGraphicsTestBudget = 0;
    EXPECT_EQ(Run("return GetVramAllocated()"), "0");
    const double withGraphics = std::stod(Run("return GetHeapAllocated()"));
    gGraphicsTestBudget = 64u << 20;
    EXPECT_EQ(Run("return GetVramAllocated()"), std::to_string(3u << 20));
    const double withoutGraphics = std::stod(Run("return GetHeapAllocated()"));
    // The heap is read as a float: within its precision the difference is the graphics in use.
    EXPECT_NEAR(withGraphics - withoutGraphics, static_cast<double>(3u << 20), withGraphics * 1e-6);
}

TEST_F(MemoryViewportScriptFunctionsTest, PositionsConvertThroughTheCentredRenderView)
{
    struct Case
    {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"ScreenToViewport({x = 0.5, y = 0.5})", "0.5 0.5 0"},
        {"ScreenToViewport({x = 0, y = 0})", "0 -0.175 0"},
        {"ViewportToScreen({x = 0, y = 0})", "0 0.12963 0"}, // 140 / 1080
        {"ViewportToDevice({x = 1, y = 1})", "1 0.87037 0"}, // 940 / 1080
        // The client area is half the back buffer: its pixels are counted as the view's.
        {"DeviceToViewport({x = 1, y = 1})", "0.5 0.5 0"}, // (960 - 0) / 1920, (540 - 140) / 800
        {"DeviceToViewport()", "0 -0.175 0"},
        {"GetViewportDimensions()", "1920 800 0"},
        {"GetDeviceDimensions()", "1920 800 0"},
        {"GetDevicePhysicalSize()", "0 0 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pair(c.call), c.expected) << c.call;
}

TEST_F(MemoryViewportScriptFunctionsTest, ConversionsGiveNilWithoutAWindowOrWithASizeOfZero)
{
    gViewportTestFigures.mbHasWindow = false;
    for (const char* call : {"ScreenToViewport({x = 0.5, y = 0.5})", "ViewportToScreen({x = 0, y = 0})",
                             "DeviceToViewport({x = 0, y = 0})", "ViewportToDevice({x = 0, y = 0})"})
        EXPECT_EQ(Pair(call), "nil") << call;
    // The dimensions need no window.
    EXPECT_EQ(Pair("GetViewportDimensions()"), "1920 800 0");
    gViewportTestFigures.mbHasWindow = true;
    gViewportTestFigures.mClientWidth = 0;
    EXPECT_EQ(Pair("DeviceToViewport({x = 0.5, y = 0.5})"), "nil");
    EXPECT_EQ(Pair("ScreenToViewport({x = 0.5, y = 0.5})"), "0.5 0.5 0");
    gViewportTestFigures.mBackBufferWidth = 0;
    EXPECT_EQ(Pair("ViewportToScreen({x = 0.5, y = 0.5})"), "nil");
    // Without the slot: no window.
    GetScriptViewportSlots() = ScriptViewportSlots();
    EXPECT_EQ(Pair("ScreenToViewport({x = 0.5, y = 0.5})"), "nil");
    EXPECT_EQ(Pair("GetViewportDimensions()"), "0 0 0");
}

TEST_F(MemoryViewportScriptFunctionsTest, WalkingAgentFunctionsWithoutTheirSlotsGiveTheirEmptyResults)
{
    ASSERT_EQ(GetScriptWalkingAgentSlots().agentGetLookAtPosition, nullptr);
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return tostring(AgentGetLookAtPosition('Hero'))", "nil"},
        {"return AgentGetForwardAnimVelocity('Hero')", "0"},
        {"return tostring(AgentGetWalkAnimatorForwardController('Hero'))", "nil"},
        {"return tostring(AgentGetWalkAnimatorIdleController('Hero'))", "nil"},
        {"return select('#', AgentSetWalkAnimatorPrevPos('Hero', Vector(1, 2, 3)))", "0"},
        {"return select('#', WalkAnimatorUsePrioritiesVer2())", "0"},
        {"return select('#', WalkAnimatorUseCurrentPriorities())", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}
