// The canonical dump of a hand-built frame graph: one line per view and pass, sub-views indented,
// keys sorted in hex.

#include "FrameGraphFixture.h"

#include "render/frame/DrawSortKeys.h"
#include "render/frame/FrameGraphDump.h"

#include <gtest/gtest.h>

namespace
{
using FrameGraphDumpTest = FrameGraphFixture;

TEST_F(FrameGraphDumpTest, OneLinePerViewAndPass)
{
    const int32_t local = mTargets.AddTarget(Desc(64, 32));
    RenderView* view = AddView("Scene \"Main\"");
    RenderPassParams params = Params(5, local, 4);
    params.mbClearOnTargetChange = 1;
    RenderPass* pass = view->AddPass(params, mTargets);
    pass->SetName("Main_NoShadows");
    pass->NewDraw()->mSortKey = MakeDrawSortKey(0, 0, 0, 200.0f);
    pass->NewDraw()->mSortKey = MakeDrawSortKey(0, 0, 0, 0.0f);
    pass->NewDispatch()->mSortKey = 5;
    RenderViewParams compute;
    compute.mViewKind = 8;
    RenderView* sub = view->AddSubView(RenderSubViewOptions{1, 1, 0}, compute);
    sub->SetName("Lights");
    RenderPassParams back(8);
    back.mbBackBuffer = 1;
    back.mAnyPassTypes = 0x20;
    RenderPass* final = view->AddPass(back, mTargets);
    final->SetName("Final");

    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetBackBufferSize(width, height);
    const std::string expected =
        "view \"Scene \"Main\"\" kind=0 enabled=1 types=0000000000000120 entries=3 deps=0\n"
        "  pass \"Main_NoShadows\" type=5 state=1 targets=50:0:0,-,-,-,4:0:0 size=320x240 clear=0001 masks=0/0 "
        "enabled=1 draws=2 dispatches=1 dispatch[0000000000000005] draw[2000000000000000 20003FF000000000]\n"
        "  view \"Lights\" kind=8 enabled=1 types=0000000000000000 entries=0 deps=0\n"
        "  pass \"Final\" type=8 state=1 targets=bb size=" +
        std::to_string(width) + "x" + std::to_string(height) +
        " clear=0000 masks=0/20 enabled=1 draws=0 dispatches=0 dispatch[] draw[]\n";
    EXPECT_EQ(DumpFrameGraph(mGraph), expected);
}

TEST_F(FrameGraphDumpTest, TargetsAreListedOldestFirstByIdAndName)
{
    EXPECT_EQ(DumpFrameTargets(mTargets), "");
    const int32_t named = mTargets.AddTarget(Desc(64, 32));
    mTargets.SetTargetName(named, "EnvLight Shadow %s", "Cache");
    const int32_t unnamed = mTargets.AddTarget(Desc(8, 4));
    const std::string expected = "target " + std::to_string(named) +
                                 " \"EnvLight Shadow Cache\" size=64x32 array=1 mips=1\n"
                                 "target " +
                                 std::to_string(unnamed) + " \"\" size=8x4 array=1 mips=1\n";
    EXPECT_EQ(DumpFrameTargets(mTargets), expected);
}
} // namespace
