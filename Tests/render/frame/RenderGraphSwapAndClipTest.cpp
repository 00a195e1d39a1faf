// What execution does besides binding and issuing: colour targets a pass moves away from are
// swapped (their drawing becomes the finished texture later passes read), and a view's user clip
// planes are moved into clip space and carried with the draws of that view only.

#include "FrameGraphFixture.h"

#include "render/RenderDefaultRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using RenderGraphSwapTest = FrameGraphFixture;

// What the pass callbacks saw of the frame's target table.
struct TargetWatch
{
    FrameTargetTable* mpTable = nullptr;
    int32_t mA = -1;
    int32_t mB = -1;
    QXTexture* mpDrawnA = nullptr;
    QXTexture* mpDrawnB = nullptr;
    std::vector<std::string> mSeen;

    void Note(const char* when)
    {
        const FrameTargetTable::Entry* a = mpTable->GetEntry(mA);
        const FrameTargetTable::Entry* b = mpTable->GetEntry(mB);
        std::string line = when;
        line += a->mpCurrent != nullptr ? " a:current" : " a:-";
        line += a->mpPrevious != nullptr ? " a:finished" : "";
        line += b->mpCurrent != nullptr ? " b:current" : " b:-";
        line += b->mpPrevious != nullptr ? " b:finished" : "";
        mSeen.push_back(line);
    }
};

TEST_F(RenderGraphSwapTest, TargetsAPassMovesAwayFromAreSwappedThoseItKeepsAreNot)
{
    const int32_t a = mTargets.AddTarget(Desc(32, 32));
    const int32_t b = mTargets.AddTarget(Desc(32, 32));
    const int32_t depth = mTargets.AddTarget(Desc(32, 32, 22));
    RenderView* view = AddView("Main");
    // The view reads both targets afterwards: their textures stay for the whole view.
    view->AddTargetDependency(mTargets, a);
    view->AddTargetDependency(mTargets, b);
    TargetWatch watch;
    watch.mpTable = &mTable;
    watch.mA = a;
    watch.mB = b;
    struct Callbacks
    {
        static void AfterA(RenderView&, uint32_t, void* data)
        {
            auto* w = static_cast<TargetWatch*>(data);
            w->mpDrawnA = w->mpTable->GetEntry(w->mA)->mpCurrent;
            w->Note("A");
        }
        static void AfterKeep(RenderView&, uint32_t, void* data) { static_cast<TargetWatch*>(data)->Note("keep"); }
        static void AfterB(RenderView&, uint32_t, void* data)
        {
            auto* w = static_cast<TargetWatch*>(data);
            w->mpDrawnB = w->mpTable->GetEntry(w->mB)->mpCurrent;
            w->Note("B");
        }
        static void AfterBack(RenderView&, uint32_t, void* data) { static_cast<TargetWatch*>(data)->Note("back"); }
    };
    RenderPass* intoA = view->AddPass(Params(17, a), mTargets);
    intoA->NewDraw()->mPrimitiveKind = 4;
    intoA->AddPostPassCallback(&Callbacks::AfterA, &watch);
    // Same colour target, another depth: the targets change but a is kept.
    RenderPass* keepA = view->AddPass(Params(17, a, depth), mTargets);
    keepA->NewDraw()->mPrimitiveKind = 4;
    keepA->AddPostPassCallback(&Callbacks::AfterKeep, &watch);
    RenderPass* intoB = view->AddPass(Params(17, b), mTargets);
    intoB->NewDraw()->mPrimitiveKind = 4;
    intoB->AddPostPassCallback(&Callbacks::AfterB, &watch);
    RenderPassParams back(17);
    back.mbBackBuffer = 1;
    RenderPass* toBack = view->AddPass(back, mTargets);
    toBack->NewDraw()->mPrimitiveKind = 4;
    toBack->AddPostPassCallback(&Callbacks::AfterBack, &watch);

    EXPECT_TRUE(Execute());
    const std::vector<std::string> expected{
        "A a:current b:-",
        "keep a:current b:-",
        "B a:- a:finished b:current",
        "back a:- a:finished b:- b:finished",
    };
    EXPECT_EQ(watch.mSeen, expected);
    ASSERT_NE(watch.mpDrawnA, nullptr);
    ASSERT_NE(watch.mpDrawnB, nullptr);
    EXPECT_EQ(mTable.GetTexture(a), nullptr) << "released with the view's last use";
}

TEST_F(RenderGraphSwapTest, SubViewsKeepingTheParentSwapOnlyWhenAsked)
{
    for (const uint8_t swapOnEntry : {uint8_t{0}, uint8_t{1}})
    {
        const int32_t a = mTargets.AddTarget(Desc(32, 32));
        const int32_t b = mTargets.AddTarget(Desc(32, 32));
        RenderView* view = AddView("Main");
        view->AddTargetDependency(mTargets, a);
        view->AddTargetDependency(mTargets, b);
        view->AddPass(Params(17, a), mTargets)->NewDraw()->mPrimitiveKind = 4;
        RenderView* sub = view->AddSubViewCopy(RenderSubViewOptions{1, 1, swapOnEntry});
        TargetWatch watch;
        watch.mpTable = &mTable;
        watch.mA = a;
        watch.mB = b;
        struct Callbacks
        {
            static void After(RenderView&, uint32_t, void* data) { static_cast<TargetWatch*>(data)->Note("sub"); }
        };
        RenderPass* inner = sub->AddPass(Params(17, b), mTargets);
        inner->NewDraw()->mPrimitiveKind = 4;
        inner->AddPostPassCallback(&Callbacks::After, &watch);
        Execute();
        ASSERT_EQ(watch.mSeen.size(), 1u);
        EXPECT_EQ(watch.mSeen[0], swapOnEntry != 0 ? "sub a:- a:finished b:current" : "sub a:current b:current");
        mTable.ReleaseAll();
        mGraph.Clear();
        mpRecord = nullptr;
    }
}

class ClipPlaneTest : public FrameGraphFixture
{
protected:
    static CameraViewValues Camera()
    {
        CameraViewValues camera;
        Matrix4 turn;
        turn.RotationY(0.3f);
        Matrix4 move;
        move.FromTranslation(Vector3(0.5f, -1.0f, 4.0f));
        camera.mView = turn * move;
        camera.mProjection.Perspective(1.2f, 1.5f, 0.5f, 200.0f);
        return camera;
    }

    // The point as the camera's view x projection maps it (row vector, w = 1).
    static Vector4 ToClip(const CameraViewValues& camera, const Vector3& p)
    {
        const Matrix4 m = camera.mView * camera.mProjection;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        float out[4];
        for (int c = 0; c < 4; ++c)
            out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
        return Vector4(out[0], out[1], out[2], out[3]);
    }

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

TEST_F(ClipPlaneTest, PlanesMoveIntoClipSpaceAndAreNormalised)
{
    const CameraViewValues camera = Camera();
    RenderViewParams params;
    params.mpCamera = &camera;
    params.mClipPlaneCount = 2;
    params.mClipPlanes[0] = Vector4(0.0f, 1.0f, 0.0f, -2.0f); // y = 2
    params.mClipPlanes[1] = Vector4(1.8f, 0.0f, 2.4f, 3.0f);  // not of unit length
    RenderView* view = AddView("Clipped", params);
    Vector4 planes[4];
    ASSERT_EQ(TransformViewClipPlanes(*view, planes), 2u);
    for (const Vector4& plane : {planes[0], planes[1]})
        EXPECT_NEAR(std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z), 1.0f, 1e-5f);

    // Points on the world plane lie on the clip-space plane; a point above stays above.
    for (const Vector3& onPlane : {Vector3(1.0f, 2.0f, 5.0f), Vector3(-3.0f, 2.0f, 12.0f), Vector3(0.0f, 2.0f, 40.0f)})
        EXPECT_NEAR(Dot(ToClip(camera, onPlane), planes[0]), 0.0f, 1e-4f);
    EXPECT_GT(Dot(ToClip(camera, Vector3(0.0f, 3.0f, 5.0f)), planes[0]), 0.0f);
    EXPECT_LT(Dot(ToClip(camera, Vector3(0.0f, 1.0f, 5.0f)), planes[0]), 0.0f);
    // 0.6 x + 0.8 z + 1 = 0 holds at (-5, y, 2.5).
    EXPECT_NEAR(Dot(ToClip(camera, Vector3(-5.0f, 7.0f, 2.5f)), planes[1]), 0.0f, 1e-4f);

    // A device clipping with its own planes needs none of these; a view without planes has none.
    view->mFlags |= RenderView::kFlagClipPlanes;
    EXPECT_EQ(TransformViewClipPlanes(*view, planes), 0u);
    EXPECT_EQ(TransformViewClipPlanes(*AddView("Plain"), planes), 0u);
}

TEST_F(ClipPlaneTest, ADegenerateCameraGivesPlanesThatClipNothing)
{
    CameraViewValues zero = Camera();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            zero.mView.m[row][column] = 0.0f;
            zero.mProjection.m[row][column] = 0.0f;
        }
    RenderViewParams params;
    params.mpCamera = &zero;
    params.mClipPlaneCount = 4;
    params.mClipPlanes[0] = Vector4(0.0f, 0.0f, 0.0f, 5.0f);
    params.mClipPlanes[1] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
    params.mClipPlanes[2] = Vector4(1e-30f, 0.0f, 0.0f, 3e38f); // its offset overflows once normalised
    RenderView* view = AddView("Zero", params);
    Vector4 planes[4];
    ASSERT_EQ(TransformViewClipPlanes(*view, planes), 4u);
    for (const Vector4& plane : planes)
        for (float value : {plane.x, plane.y, plane.z, plane.w})
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(Dot(planes[0], Vector4(0.0f, 0.0f, 0.0f, 1.0f)), 1.0f) << "no normal: (0, 0, 0, 1)";
    EXPECT_EQ(planes[2].x, 0.0f);
    EXPECT_EQ(planes[2].w, 1.0f) << "not finite: (0, 0, 0, 1)";
}

TEST_F(ClipPlaneTest, DrawsCarryTheirOwnViewsPlanesOnly)
{
    const CameraViewValues camera = Camera();
    RenderViewParams params;
    params.mpCamera = &camera;
    params.mClipPlaneCount = 2;
    params.mClipPlanes[0] = Vector4(0.0f, 1.0f, 0.0f, -2.0f);
    params.mClipPlanes[1] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
    RenderView* view = AddView("Clipped", params);
    RenderViewParams plain;
    plain.mpCamera = &camera;
    RenderView* sub = view->AddSubView(RenderSubViewOptions{1, 1, 0}, plain);
    ASSERT_NE(sub, nullptr);

    RenderExecuteState state;
    struct Seen
    {
        RenderExecuteState* mpState;
        std::vector<uint32_t> mCounts;
        std::vector<Vector4> mFirst;
    } seen{&state, {}, {}};
    struct Callbacks
    {
        static void Before(RenderView&, uint32_t, void* data)
        {
            auto* s = static_cast<Seen*>(data);
            const EffectDrawContext& draw = s->mpState->mDraw;
            s->mCounts.push_back(draw.mClipPlaneCount);
            s->mFirst.push_back(draw.mpClipPlanes != nullptr ? draw.mpClipPlanes[0] : Vector4(0, 0, 0, 0));
        }
    };
    // Entries in order: a pass, the sub-view (added above), then a second pass of the view.
    RenderPass* first = view->AddPass(RenderPassParams(17), mTargets);
    first->NewDraw()->mPrimitiveKind = 4;
    first->AddPrePassCallback(&Callbacks::Before, &seen);
    RenderPass* inner = sub->AddPass(RenderPassParams(17), mTargets);
    inner->NewDraw()->mPrimitiveKind = 4;
    inner->AddPrePassCallback(&Callbacks::Before, &seen);
    ExecuteRenderView(*view, state, 0, nullptr);

    Vector4 expected[4];
    ASSERT_EQ(TransformViewClipPlanes(*view, expected), 2u);
    // The sub-view was linked first: its pass runs without planes, then the view's pass with the
    // view's planes back.
    ASSERT_EQ(seen.mCounts, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(seen.mFirst[1].x, expected[0].x);
    EXPECT_EQ(seen.mFirst[1].w, expected[0].w);
    EXPECT_EQ(state.mDraw.mClipPlaneCount, 0u) << "none after the view";
    EXPECT_EQ(state.mDraw.mpClipPlanes, nullptr);
}
} // namespace
