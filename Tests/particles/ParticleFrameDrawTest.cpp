// A bucket reaching a frame: its render-object call culls the frame's views by the bucket's bounds,
// takes each visible view's vertices from the frame's dynamic draw data, adds the view's draw to
// its alpha pass, and has the simulation job and one geometry job per visible view run before the
// frame's batch finishes and ranges every draw from its view's written count.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleBucketUpdate.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleRenderViews.h"
#include "particles/ParticleSimulationJob.h"
#include "render/DynamicDrawData.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/ParticleSprite.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"

using namespace particletest;

namespace
{

constexpr int32_t kAlphaPass = 6;

class ParticleFrameDrawTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(2);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        EffectProgramProvider provider;
        provider.mTypes[FindEffectTypeNamed("Particle")].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(DynamicDrawData::Create());
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mDrawHeap, nullptr, kFrame, 0);
        mpDrawGraph = std::make_unique<RenderFrameGraph>(mDrawHeap, kFrame, mpUpdates.get());
        mpDrawRecord = mpDrawGraph->AddEmptySceneRecord();
        ASSERT_NE(mpDrawRecord, nullptr);

        auto* sheet = static_cast<ParticleSprite*>(GetMetaClassDescription<ParticleSprite>()->New());
        mSpriteRecord =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol((std::string(Name()) + "_frame.sprite").c_str())),
                                          sheet, GetMetaClassDescription<ParticleSprite>());
        mhSprite = Handle<ParticleSprite>(mSpriteRecord.GetHandleObjectInfo());
    }
    void TearDown() override
    {
        mhSprite = Handle<ParticleSprite>();
        ObjCacheMgr::Get()->UnloadHandle(mSpriteRecord);
        mpDrawGraph.reset();
        mpUpdates.reset();
        mDrawHeap.Reset();
        DynamicDrawData::Destroy();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // A view with the main passes, its camera at the origin looking along -z (a 90-degree view out
    // to 100), or along +z when turned.
    RenderView* View(bool turned)
    {
        auto* camera = mDrawHeap.New<CameraViewValues>(16);
        if (turned)
        {
            camera->mView.m[0][0] = -1.0f;
            camera->mView.m[2][2] = -1.0f;
        }
        camera->mProjection = Matrix4();
        const float nearClip = 0.1f;
        const float farClip = 100.0f;
        // Row vectors, clip depth -w..w: x' = x, y' = y, w' = -z.
        camera->mProjection.m[2][2] = -(farClip + nearClip) / (farClip - nearClip);
        camera->mProjection.m[2][3] = -1.0f;
        camera->mProjection.m[3][2] = -2.0f * farClip * nearClip / (farClip - nearClip);
        camera->mProjection.m[3][3] = 0.0f;
        RenderViewParams params;
        params.mpCamera = camera;
        RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, params);
        MainPassesRequest request;
        request.mbBackBuffer = 1;
        view->AddMainPasses(mDrawTargets, request);
        return view;
    }

    // A bucket of three particles in front of the unturned cameras, its bounds around them.
    void Fill(ParticleBucketImpl<0>& bucket, const Ptr<ParticleEmitterState>& state)
    {
        bucket.mKey.mpEmitterState = state;
        bucket.mKey.mSortMode = eParticleSortMode_None;
        bucket.mKey.mhSprite = mhSprite;
        for (float x : {-1.0f, 0.0f, 1.0f})
        {
            auto* entry = bucket.mEntries.AddDefault();
            entry->mpEmitterState = state;
            entry->mPosition = Vector3(x, 0.0f, -10.0f);
            entry->mColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
            entry->mLife = 100.0f;
            entry->mSpriteAnimation = -1;
        }
        bucket.mBounds = BoundingBox(Vector3(-1.0f, 0.0f, -10.0f), Vector3(1.0f, 0.0f, -10.0f));
    }

    // One frame: the bucket's render-object call over the views, then the batch's finish.
    void RenderFrame(ParticleBucket& bucket, const std::vector<RenderView*>& views)
    {
        RenderViewChain chain;
        for (RenderView* view : views)
            ASSERT_TRUE(chain.Add(mDrawHeap, view));
        RenderJobBatch batch(mDrawHeap);
        batch.Reset();
        RenderContext context;
        context.mpGraph = mpDrawGraph.get();
        context.mpJobBatch = &batch;
        context.mpUpdateList = mpUpdates.get();
        context.mpHeap = &mDrawHeap;
        context.mFrameNumber = kFrame;
        uint64_t visibility = ~0ull;
        static_cast<RenderObjectInterface&>(bucket).Render(chain, &visibility, context);
        batch.Finish();
        EXPECT_EQ(batch.GetJobs().GetCount(), 0);
    }

    static std::vector<const DrawCall*> Draws(const RenderView* view)
    {
        std::vector<const DrawCall*> draws;
        const RenderPass* pass = view->GetPass(kAlphaPass);
        for (const DrawCall* draw = pass != nullptr ? pass->mRecords.mpDraws : nullptr; draw != nullptr;
             draw = draw->mpNext)
            draws.push_back(draw);
        return draws;
    }

    // The vertex bytes queued for upload into the draw's vertex buffer.
    std::vector<uint8_t> VertexBytes(const DrawCall& draw, size_t size) const
    {
        for (auto* contents = mpUpdates->GetBufferContents().GetHead(); contents != nullptr;
             contents = LinkedList<RenderFrameUpdateList::BufferContents, 0>::Next(contents))
            if (draw.mpGeometry != nullptr && draw.mpGeometry->FindVertexBufferSlot(contents->mpBuffer) >= 0 &&
                contents->mpData != nullptr && contents->mSize >= size)
            {
                const auto* data = static_cast<const uint8_t*>(contents->mpData);
                return std::vector<uint8_t>(data, data + size);
            }
        return {};
    }

    LinearHeap mDrawHeap{0x40000, -1, eMiscAlloc};
    RenderFrameTargets mDrawTargets{mDrawHeap};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpDrawGraph;
    RenderSceneRecord* mpDrawRecord = nullptr;
    HandleBase mSpriteRecord;
    Handle<ParticleSprite> mhSprite;
    bool mbOwnScheduler = false;
};

TEST_F(ParticleFrameDrawTest, EveryVisibleViewGetsOneDrawRangedFromItsWrittenCount)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    Fill(bucket, state);
    RenderView* front = View(false);
    RenderView* second = View(false);
    RenderView* away = View(true); // looks the other way: the bucket is behind it
    RenderFrame(bucket, {front, second, away});

    for (RenderView* view : {front, second})
    {
        const std::vector<const DrawCall*> draws = Draws(view);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->mPrimitiveKind, ePrimitive_TriangleList);
        EXPECT_EQ(draws[0]->mCount, 6); // three particles, two triangles each
        EXPECT_EQ(draws[0]->mInstanceCount, 1);
        EXPECT_EQ(draws[0]->mMaxVertex, 11);
        EXPECT_NE(draws[0]->mpGeometry, nullptr);
    }
    EXPECT_TRUE(Draws(away).empty());
    EXPECT_EQ(bucket.GetParticleCount(), 3);
}

TEST_F(ParticleFrameDrawTest, OneSeedWritesEqualVertexBytesInTwoRunsAndTwoViews)
{
    const size_t bytes = 12 * sizeof(ParticleCornerVertex<0>);
    std::vector<std::vector<uint8_t>> written;
    for (int run = 0; run < 2; ++run)
    {
        Ptr<ParticleEmitterState> state = MakeEmitterState();
        state->mColorIntensityTurbulence = 1.0f;
        state->mColorSeed = 777;
        state->mGeometrySeed = 31;
        ParticleBucketImpl<0> bucket(nullptr, false);
        Fill(bucket, state);
        RenderView* first = View(false);
        RenderView* second = View(false);
        RenderFrame(bucket, {first, second});
        for (RenderView* view : {first, second})
        {
            const std::vector<const DrawCall*> draws = Draws(view);
            ASSERT_EQ(draws.size(), 1u);
            written.push_back(VertexBytes(*draws[0], bytes));
            ASSERT_EQ(written.back().size(), bytes);
        }
    }
    ASSERT_EQ(written.size(), 4u);
    for (size_t i = 1; i < written.size(); ++i)
        EXPECT_EQ(written[i], written[0]) << i;
}

// A bucket reserving room for more particles than it holds: the whole reservation goes to the
// device, the draw reaches only the vertices written, and those past them arrive zeroed.
TEST_F(ParticleFrameDrawTest, TheReservationPastTheWrittenVerticesArrivesZeroedAndUndrawn)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    Fill(bucket, state);
    bucket.mReserveCount = 10;
    RenderView* front = View(false);
    RenderFrame(bucket, {front});
    const std::vector<const DrawCall*> draws = Draws(front);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mMaxVertex, 11); // three particles' quads
    const size_t stride = sizeof(ParticleCornerVertex<0>);
    const std::vector<uint8_t> bytes = VertexBytes(*draws[0], 40 * stride);
    ASSERT_EQ(bytes.size(), 40 * stride);
    EXPECT_NE(std::count(bytes.begin(), bytes.begin() + 12 * stride, 0), static_cast<std::ptrdiff_t>(12 * stride));
    EXPECT_EQ(std::count(bytes.begin() + 12 * stride, bytes.end(), 0), static_cast<std::ptrdiff_t>(28 * stride));
}

TEST_F(ParticleFrameDrawTest, ABucketWhoseSpriteCannotBeHadDropsItsParticlesWhenAViewSeesIt)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    Fill(bucket, state);
    bucket.mKey.mhSprite = Handle<ParticleSprite>();
    RenderView* away = View(true);
    RenderFrame(bucket, {away}); // no view sees it: the sprite is not asked for
    EXPECT_EQ(bucket.GetParticleCount(), 3);
    RenderView* front = View(false);
    RenderFrame(bucket, {front});
    EXPECT_EQ(bucket.GetParticleCount(), 0);
    EXPECT_TRUE(Draws(front).empty());
}

TEST_F(ParticleFrameDrawTest, ALocalSpaceBucketIsCulledAndDrawnThroughItsEmittersMatrix)
{
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    Fill(bucket, state);
    // In emitter space the particles sit at z = -10; the emitter turned half about y puts them at
    // z = +10 in the world, in front of the turned camera only.
    state->mWorldMatrix = Matrix4();
    state->mWorldMatrix.m[0][0] = -1.0f;
    state->mWorldMatrix.m[2][2] = -1.0f;
    bucket.mKey.mpLocalSpaceState = state;
    RenderView* front = View(false);
    RenderView* turned = View(true);
    RenderFrame(bucket, {front, turned});
    EXPECT_TRUE(Draws(front).empty());
    const std::vector<const DrawCall*> draws = Draws(turned);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mCount, 6);
}

// The draw's object block carries the bucket's particle space to world, so the program places a
// local-space bucket's centres through the emitter (a world-space bucket through the identity), and
// its simple block the sheet's grid that turns a vertex's frame into its cell.
TEST_F(ParticleFrameDrawTest, TheDrawCarriesTheBucketsWorldMatrixAndTheSheetsGrid)
{
    auto* sheet = mhSprite.GetObject();
    ASSERT_NE(sheet, nullptr);
    sheet->mTextureX = 4;
    sheet->mTextureY = 2;
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    state->mWorldMatrix = Matrix4();
    state->mWorldMatrix.m[3][0] = 2.0f; // the emitter 2 units along x, turned half about y
    state->mWorldMatrix.m[0][0] = -1.0f;
    state->mWorldMatrix.m[2][2] = -1.0f;
    struct Case
    {
        const char* name;
        bool local;
        float column0[4]; // the object block's first row: the world matrix's first column
        float column2[4];
    };
    const Case cases[] = {
        {"world space", false, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"local space", true, {-1, 0, 0, 2}, {0, 0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBucketImpl<0> bucket(nullptr, false);
        Fill(bucket, state);
        bucket.mKey.mpLocalSpaceState = c.local ? state : Ptr<ParticleEmitterState>();
        RenderView* view = View(c.local);
        RenderFrame(bucket, {view});
        const std::vector<const DrawCall*> draws = Draws(view);
        ASSERT_EQ(draws.size(), 1u);
        const EffectParameterGroup* group = draws[0]->mParameters.mpGroup;
        ASSERT_NE(group, nullptr);
        const auto* object = static_cast<const float*>(group->GetUniformWritePointer(*mpUpdates, 3, 48));
        const auto* simple = static_cast<const float*>(group->GetUniformWritePointer(*mpUpdates, 12, 28));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(simple, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(object[i], c.column0[i]) << i;
            EXPECT_EQ(object[8 + i], c.column2[i]) << i;
        }
        EXPECT_EQ(simple[16], 4.0f);
        EXPECT_EQ(simple[17], 2.0f);
        EXPECT_EQ(simple[18], 0.25f);
        EXPECT_EQ(simple[19], 0.5f);
        bucket.mKey.mpLocalSpaceState = Ptr<ParticleEmitterState>();
    }
}

// One line per job of a bucket's frame, in the order the jobs ran: which job, the frame counter's
// count when it started and when its own work was done, and what the view's draw held then.
struct FrameJobLine
{
    int32_t mView; // -1: the simulation job; else the view slot of the geometry job
    int32_t mCountAtStart;
    int32_t mDrawCountAtStart;
};

struct FrameJobLog
{
    std::vector<FrameJobLine> mLines;
    ParticleGeometryJobParams* const* mpSlots = nullptr;
    int32_t mSlotCount = 0;
};

FrameJobLog* gFrameJobLog = nullptr;

void LoggedSimulateJob(void* pParams)
{
    const auto& params = *static_cast<const ParticleSimulationJobParams*>(pParams);
    gFrameJobLog->mpSlots = params.mpGeometryJobs;
    gFrameJobLog->mSlotCount = params.miGeometryJobCount;
    gFrameJobLog->mLines.push_back(FrameJobLine{-1, params.mpJobCounter->GetCount(), 0});
    ParticleBucketImpl<0>::SimulateJob(pParams);
}

void LoggedGeometryJob(void* pParams)
{
    auto* record = static_cast<ParticleGeometryJobParams*>(pParams);
    int32_t view = -2;
    for (int32_t k = 0; k < gFrameJobLog->mSlotCount; ++k)
        if (gFrameJobLog->mpSlots[k] == record)
            view = k;
    gFrameJobLog->mLines.push_back(FrameJobLine{view, record->mpJobCounter->GetCount(), *record->mpDrawCount});
    ParticleBucketImpl<0>::BuildParticleGeometry(pParams);
}

// With no scheduler every job runs where it is queued, so one frame's order is fixed: the
// simulation job (counted beside the batch's own count), then each visible view's geometry job in
// view order, each counted while it runs and its view's count still unwritten; the draws are ranged
// only once the batch has finished.
TEST_F(ParticleFrameDrawTest, OneBucketsFrameRunsItsJobsInOrderOnTheFramesCounter)
{
    if (mbOwnScheduler)
    {
        JobScheduler::Destroy();
        mbOwnScheduler = false;
    }
    ASSERT_EQ(JobScheduler::Get(), nullptr);
    FrameJobLog log;
    gFrameJobLog = &log;
    Ptr<ParticleEmitterState> state = MakeEmitterState();
    ParticleBucketImpl<0> bucket(nullptr, false);
    Fill(bucket, state);
    RenderView* first = View(false);
    RenderView* away = View(true);
    RenderView* second = View(false);
    RenderViewChain chain;
    for (RenderView* view : {first, away, second})
        ASSERT_TRUE(chain.Add(mDrawHeap, view));
    RenderJobBatch batch(mDrawHeap);
    batch.Reset();
    RenderContext context;
    context.mpGraph = mpDrawGraph.get();
    context.mpJobBatch = &batch;
    context.mpUpdateList = mpUpdates.get();
    context.mpHeap = &mDrawHeap;
    context.mFrameNumber = kFrame;
    const ParticleRenderViews* views = MakeParticleRenderViews(chain, context);
    ASSERT_NE(views, nullptr);
    ASSERT_TRUE(UpdateParticleBucketForFrame(&bucket, views, nullptr, bucket.GetParticleCount(), &LoggedSimulateJob,
                                             &LoggedGeometryJob));
    // Every job has run and ended; only the batch's own count is left.
    EXPECT_EQ(batch.GetJobs().GetCount(), 1);
    ASSERT_EQ(Draws(first).size(), 1u);
    EXPECT_EQ(Draws(first)[0]->mCount, 0); // not ranged before the batch finishes
    batch.Finish();
    EXPECT_EQ(batch.GetJobs().GetCount(), 0);
    gFrameJobLog = nullptr;

    ASSERT_EQ(log.mSlotCount, 2); // the view looking away has no slot
    ASSERT_EQ(log.mLines.size(), 3u);
    const FrameJobLine expected[] = {{-1, 2, 0}, {0, 3, 0}, {1, 3, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(log.mLines[i].mView, expected[i].mView) << i;
        EXPECT_EQ(log.mLines[i].mCountAtStart, expected[i].mCountAtStart) << i;
        EXPECT_EQ(log.mLines[i].mDrawCountAtStart, expected[i].mDrawCountAtStart) << i;
    }
    for (RenderView* view : {first, second})
    {
        const std::vector<const DrawCall*> draws = Draws(view);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->mCount, 6);
    }
    EXPECT_TRUE(Draws(away).empty());
    EXPECT_EQ(*log.mpSlots[0]->mpDrawCount, 3);
    EXPECT_EQ(*log.mpSlots[1]->mpDrawCount, 3);
}

} // namespace
