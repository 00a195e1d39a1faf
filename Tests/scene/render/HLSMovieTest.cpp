// The HLS movie module: agents inheriting "module_hls.prop" get one movie object that mirrors the
// five movie keys and "Runtime: Visible" and keeps one playback record in the global list, gone with
// the agent; the pause reasons of the key and of the global switches add up; the quad draws only in
// a scene view with pass type 5, with effect 73, the centred quad, its blocks and its render state.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/RenderFrameUpdateList.h"
#include "render/StaticGeometryData.h"
#include "render/StaticRenderResources.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/states/RenderStateBlock.h"
#include "scene/agent/AgentModules.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/HLSPlaybackRecord.h"
#include "scene/render/RenderObject_HLSMovie.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
const Symbol kSource("HLS - Source");
const Symbol kWidth("HLS - Width");
const Symbol kHeight("HLS - Height");
const Symbol kPause("HLS - Pause");
const Symbol kVolume("HLS - Volume");

class HLSMovieTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        PropertySet* module = ModuleSet(ModuleId::Hls);
        ASSERT_NE(module, nullptr);
        module->SetKeyValue(kSource, String("https://example.invalid/intro.m3u8"));
        module->SetKeyValue(kWidth, 2.0f);
        module->SetKeyValue(kHeight, 0.5f);
        module->SetKeyValue(kPause, false);
        module->SetKeyValue(kVolume, 0.25f);
        // A scene of the test's own name: the agents' runtime property sets are cached by scene and
        // agent name, and a set another test changed would hand its values on.
        mScene = mScenes.Make(scenetest::PerTestSceneName("hls_movie").c_str());
        mBaseRecords = GetHLSPlaybackList().mCount;
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        EXPECT_EQ(GetHLSPlaybackList().mCount, mBaseRecords);
        ModulePropertySetsTest::TearDown();
    }

    Agent* AddAgent(const char* name, bool withModule)
    {
        const std::string className = std::string("hls_movie_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Hls))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    template <class T>
    static void Set(Agent* agent, const Symbol& key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(key, value);
        props->CallPendingKeyCallbacks(true);
    }
    void Destroy(Agent* agent)
    {
        mScene->DestroyAgent(agent);
        mScene->ProcessPendingAgentDeletes();
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    int32_t mBaseRecords = 0;
};

TEST_F(HLSMovieTest, OnlyAgentsInheritingTheModuleGetAMovieTakingTheKeysValues)
{
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetAgentHLSMovie(plain), nullptr);
    EXPECT_EQ(GetHLSPlaybackList().mCount, mBaseRecords);
    const int32_t objects = mScene->GetRenderObjects().GetCount();

    Agent* agent = AddAgent("Movie", true);
    ASSERT_NE(agent, nullptr);
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(agent);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->mpAgent.Get(), agent);
    EXPECT_EQ(movie->mName, agent->GetNameSymbol());
    EXPECT_EQ(movie->mpScene, mScene);
    EXPECT_EQ(mScene->GetRenderObjects().GetCount(), objects + 1);
    EXPECT_TRUE(movie->HasCategory(RenderObjectInterface::kCategoryMovie | RenderObjectInterface::kCategoryVisible));
    EXPECT_EQ(movie->GetMetaClassDescription(), GetMetaClassDescription<RenderObject_HLSMovie>());
    EXPECT_EQ(movie->GetObjectPointer(), static_cast<void*>(movie));
    // The callbacks fired once at construction with the inherited values.
    EXPECT_EQ(movie->mSource, String("https://example.invalid/intro.m3u8"));
    EXPECT_FLOAT_EQ(movie->mWidth, 2.0f);
    EXPECT_FLOAT_EQ(movie->mHeight, 0.5f);
    EXPECT_FLOAT_EQ(movie->mVolume, 0.25f);
    EXPECT_FALSE(movie->mbPaused);
    ASSERT_NE(movie->mpPlaybackRecord, nullptr);
    EXPECT_EQ(GetHLSPlaybackList().mCount, mBaseRecords + 1);
    EXPECT_EQ(GetHLSPlaybackList().mpTail, movie->mpPlaybackRecord);
    EXPECT_EQ(movie->mpPlaybackRecord->mPauseCount, 0);
    // Nothing streams: the queries report nothing playing.
    movie->SetPlaybackTime(12.0f);
    EXPECT_EQ(movie->GetPlaybackStatus(), 0);
    EXPECT_EQ(movie->GetPlaybackTime(), 0.0f);
    EXPECT_EQ(movie->GetDuration(), 0.0f);

    Destroy(agent);
    EXPECT_EQ(GetHLSPlaybackList().mCount, mBaseRecords);
    EXPECT_EQ(mScene->GetRenderObjects().GetCount(), objects);
}

TEST_F(HLSMovieTest, APauseInheritedAtCreationIsTheKeysReasonFromTheStart)
{
    ModuleSet(ModuleId::Hls)->SetKeyValue(kPause, true);
    Agent* agent = AddAgent("Paused", true);
    ASSERT_NE(agent, nullptr);
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(agent);
    EXPECT_TRUE(movie->mbPaused);
    EXPECT_TRUE(movie->mpPlaybackRecord->mbPausedByKey);
    EXPECT_EQ(movie->mpPlaybackRecord->mPauseCount, 1);
    Set(agent, kPause, false);
    EXPECT_EQ(movie->mpPlaybackRecord->mPauseCount, 0);
}

TEST_F(HLSMovieTest, TheDescriptionHasTheInterfaceAsItsOneBaseMember)
{
    MetaClassDescription* d = GetMetaClassDescription<RenderObject_HLSMovie>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "RenderObject_HLSMovie");
    MetaMemberDescription* base = d->mpFirstMember;
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->mpName, "Baseclass_RenderObjectInterface");
    EXPECT_EQ(base->mOffset, 0);
    EXPECT_NE(base->mFlags & MetaMemberDescription::eFlag_BaseClass, 0u);
    EXPECT_EQ(base->mpMemberDesc, GetMetaClassDescription<RenderObjectInterface>());
    EXPECT_EQ(base->mpNextMember, nullptr);
    // Only its module makes one: the type system cannot.
    EXPECT_EQ(d->New(), nullptr);
}

TEST_F(HLSMovieTest, RecordsKeepCreationOrderAndLeaveTheListFromAnyPlace)
{
    Agent* first = AddAgent("First", true);
    Agent* second = AddAgent("Second", true);
    Agent* third = AddAgent("Third", true);
    ASSERT_NE(third, nullptr);
    HLSPlaybackRecord* a = GetAgentHLSMovie(first)->mpPlaybackRecord;
    HLSPlaybackRecord* b = GetAgentHLSMovie(second)->mpPlaybackRecord;
    HLSPlaybackRecord* c = GetAgentHLSMovie(third)->mpPlaybackRecord;
    EXPECT_EQ(a->mpNext, b);
    EXPECT_EQ(b->mpNext, c);
    EXPECT_EQ(GetHLSPlaybackList().mpTail, c);
    Destroy(second);
    EXPECT_EQ(a->mpNext, c);
    EXPECT_EQ(c->mpPrev, a);
    Destroy(third);
    EXPECT_EQ(GetHLSPlaybackList().mpTail, a);
    EXPECT_EQ(a->mpNext, nullptr);
}

TEST_F(HLSMovieTest, KeysReachOnlyTheirOwnMovie)
{
    Agent* agent = AddAgent("Movie", true);
    Agent* other = AddAgent("Other", true);
    ASSERT_NE(other, nullptr);
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(agent);
    RenderObject_HLSMovie* untouched = GetAgentHLSMovie(other);
    Set(agent, kSource, String("https://example.invalid/other.m3u8"));
    Set(agent, kWidth, -3.0f); // a mirrored quad is no error
    Set(agent, kHeight, 0.0f);
    Set(agent, kVolume, 0.75f);
    Set(agent, Symbol("Runtime: Visible"), false);
    EXPECT_EQ(movie->mSource, String("https://example.invalid/other.m3u8"));
    EXPECT_FLOAT_EQ(movie->mWidth, -3.0f);
    EXPECT_FLOAT_EQ(movie->mHeight, 0.0f);
    EXPECT_FLOAT_EQ(movie->mVolume, 0.75f);
    EXPECT_FALSE(movie->HasCategory(RenderObjectInterface::kCategoryVisible));
    Set(agent, Symbol("Runtime: Visible"), true);
    EXPECT_TRUE(movie->HasCategory(RenderObjectInterface::kCategoryVisible));
    EXPECT_EQ(untouched->mSource, String("https://example.invalid/intro.m3u8"));
    EXPECT_FLOAT_EQ(untouched->mWidth, 2.0f);
    EXPECT_FLOAT_EQ(untouched->mVolume, 0.25f);
}

// Each step, then the movie's pause count and "paused" member; the other movie only sees the
// global switches.
struct PauseStep
{
    const char* what;
    int32_t key;    // -1 no key change, else the value set
    int32_t global; // added to every record (window deactivation or suspension +1, their end -1)
    int32_t count;
    bool paused;
    int32_t otherCount;
};

TEST_F(HLSMovieTest, PauseReasonsAddUpAndEachTakesItsOwnResume)
{
    Agent* agent = AddAgent("Movie", true);
    Agent* other = AddAgent("Other", true);
    ASSERT_NE(other, nullptr);
    RenderObject_HLSMovie* movie = GetAgentHLSMovie(agent);
    HLSPlaybackRecord* record = movie->mpPlaybackRecord;
    HLSPlaybackRecord* otherRecord = GetAgentHLSMovie(other)->mpPlaybackRecord;
    const PauseStep steps[] = {
        {"the key set to the value it has", 0, 0, 0, false, 0},
        {"the key pauses", 1, 0, 1, true, 0},
        {"the key set to true again", 1, 0, 1, true, 0},
        {"the window is deactivated", -1, 1, 2, true, 1},
        {"the engine is suspended", -1, 1, 3, true, 2},
        {"the key resumes", 0, 0, 2, false, 2},
        {"the engine resumes", -1, -1, 1, false, 1},
        {"the window is activated", -1, -1, 0, false, 0},
    };
    for (const PauseStep& step : steps)
    {
        if (step.key >= 0)
            Set(agent, kPause, step.key != 0);
        if (step.global != 0)
            AddPauseToAllHLSPlayback(step.global);
        EXPECT_EQ(record->mPauseCount, step.count) << step.what;
        EXPECT_EQ(record->IsPaused(), step.count > 0) << step.what;
        EXPECT_EQ(record->mbPausedByKey, step.paused) << step.what;
        EXPECT_EQ(movie->mbPaused, step.paused) << step.what;
        EXPECT_EQ(otherRecord->mPauseCount, step.otherCount) << step.what;
    }
}

TEST_F(HLSMovieTest, TheModuleFileHoldsTheFiveDefaults)
{
    TempFolder temp("hls_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<hls module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RegisterHLSMovieModule(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_hls.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_hls.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 5);
    const String* source = read.GetKeyValue<String>(kSource);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->empty());
    for (const Symbol& key : {kWidth, kHeight, kVolume})
    {
        const float* value = read.GetKeyValue<float>(key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, 1.0f);
    }
    const bool* pause = read.GetKeyValue<bool>(kPause);
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(*pause);
}

// ---- the quad ---------------------------------------------------------------------------------------

class HLSMovieRenderTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        // Uniform blocks then live on the frame heap, where the test reads them back.
        mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(2);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        EffectProgramProvider provider;
        provider.mTypes[RenderObject_HLSMovie::kEffectType].mParameterMask.Set(0);
        SetEffectProgramProvider(&provider);
        ASSERT_TRUE(CreateStaticTextures());
        RenderDevice::GetBackBufferSize(mSavedBackWidth, mSavedBackHeight);
        RenderDevice::SetBackBufferSize(640, 360);
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mDrawHeap, nullptr, kFrame, 0);
        mpDrawGraph = std::make_unique<RenderFrameGraph>(mDrawHeap, kFrame, mpUpdates.get());
        mpDrawRecord = mpDrawGraph->AddEmptySceneRecord();
        ASSERT_NE(mpDrawRecord, nullptr);

        mScene = mScenes.Make("hls_render.scene");
        mpAgent = scenetest::SceneHolder::AddAgentAt(mScene, "Movie", Vector3(1.0f, -1.5f, 0.0f));
        ASSERT_NE(mpAgent, nullptr);
        mpMovie = std::make_unique<RenderObject_HLSMovie>(mpAgent, NewHLSPlaybackRecord());
        mpMovie->SetWidth(2.0f);
        mpMovie->SetHeight(0.5f);
    }
    void TearDown() override
    {
        mpMovie.reset();
        mScenes = scenetest::SceneHolder();
        mpDrawGraph.reset();
        mpUpdates.reset();
        mDrawHeap.Reset();
        RenderDevice::SetBackBufferSize(mSavedBackWidth, mSavedBackHeight);
        ReleaseStaticTextures();
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }

    // A view of the kind with the main passes (types 3 to 8) over the back buffer, or with only an
    // alpha pass.
    RenderView* View(int32_t kind, bool mainPasses)
    {
        RenderViewParams params;
        params.mViewKind = kind;
        params.mpCamera = &mCamera;
        RenderView* view = mpDrawGraph->AddView(*mpDrawRecord, params);
        if (mainPasses)
        {
            MainPassesRequest request;
            request.mbBackBuffer = 1;
            view->AddMainPasses(mDrawTargets, request);
        }
        else
        {
            RenderPassParams pass(6);
            pass.mbBackBuffer = 1;
            view->AddPass(pass, mDrawTargets);
        }
        return view;
    }
    static uint32_t DrawCount(const RenderView& view)
    {
        uint32_t count = 0;
        for (const RenderPass* pass : view.mPassesByType)
            if (pass != nullptr)
                count += pass->mRecords.mDrawCount;
        return count;
    }
    static const EffectParameterGroup* GroupWith(const DrawCall& draw, int32_t type)
    {
        for (const DrawParameters* list = &draw.mParameters; list != nullptr; list = list->mpNext)
            if (list->mpGroup != nullptr && list->mpGroup->FindIndex(type) >= 0)
                return list->mpGroup;
        return nullptr;
    }
    static const float* Block(const DrawCall& draw, int32_t type)
    {
        const EffectParameterGroup* group = GroupWith(draw, type);
        const uint32_t* slot = group != nullptr ? group->FindSlot(type) : nullptr;
        return slot != nullptr ? GetSlotPointer<const float>(slot, 0) : nullptr;
    }

    LinearHeap mDrawHeap{0x40000, -1, eMiscAlloc};
    RenderFrameTargets mDrawTargets{mDrawHeap};
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;
    std::unique_ptr<RenderFrameGraph> mpDrawGraph;
    RenderSceneRecord* mpDrawRecord = nullptr;
    CameraViewValues mCamera;
    bool mbOwnScheduler = false;
    int32_t mSavedBackWidth = 0;
    int32_t mSavedBackHeight = 0;
    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mpAgent = nullptr;
    std::unique_ptr<RenderObject_HLSMovie> mpMovie;
};

struct ViewCase
{
    const char* what;
    int32_t kind;
    bool mainPasses;
    uint32_t draws;
};

TEST_F(HLSMovieRenderTest, OnlyASceneViewWithPassType5DrawsTheQuad)
{
    const ViewCase cases[] = {
        {"a scene view with the main passes", 0, true, 1},
        {"a shadow view with the main passes", 2, true, 0},
        {"a viewport's view with the main passes", 6, true, 0},
        {"a scene view without pass type 5", 0, false, 0},
    };
    for (const ViewCase& c : cases)
    {
        RenderView* view = View(c.kind, c.mainPasses);
        ASSERT_NE(view, nullptr) << c.what;
        mpMovie->RenderForView(*view);
        EXPECT_EQ(DrawCount(*view), c.draws) << c.what;
        if (c.draws != 0)
        {
            EXPECT_EQ(view->GetPass(RenderObject_HLSMovie::kPassType)->mRecords.mDrawCount, c.draws) << c.what;
        }
    }
}

TEST_F(HLSMovieRenderTest, TheQuadIsTheCentredQuadScaledAndPlacedWithEffect73)
{
    RenderView* view = View(0, true);
    mpMovie->RenderForView(*view);
    const RenderPass* pass = view->GetPass(RenderObject_HLSMovie::kPassType);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->mRecords.mDrawCount, 1u);
    const DrawCall& draw = *pass->mRecords.mpDraws;

    ASSERT_NE(draw.mpProgramSet, nullptr);
    EXPECT_EQ(draw.mpProgramSet,
              QXEffectCache::GetProgram(nullptr, kFrame, RenderObject_HLSMovie::kEffectType, 0, 0, -1));
    const StaticGeometry* quad = GetStaticGeometry(eStaticGeometry_CenteredQuad, kFrame);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(draw.mpGeometry, quad->mpVertexState.Get());

    // The default block with culling off, depth written, depth function 3 and the depth test on.
    QXRenderStateBlock expected;
    QXRenderStateBlock::SetField(expected, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(expected, eRSField_DepthWrite, 1);
    QXRenderStateBlock::SetField(expected, eRSField_DepthFunc, 3);
    QXRenderStateBlock::SetField(expected, eRSField_DepthTest, 1);
    EXPECT_TRUE(draw.mRenderState == expected);

    // One group holds the camera, object and light-projection blocks and both movie planes.
    const EffectParameterGroup* group = GroupWith(draw, 0);
    ASSERT_NE(group, nullptr);
    for (int32_t type : {3, 12, 52, 53})
        EXPECT_EQ(GroupWith(draw, type), group) << type;
    // No decoder streams into the planes: they bind nothing.
    EXPECT_EQ(group->GetBinding(group->FindIndex(52)), 0);
    EXPECT_EQ(group->GetBinding(group->FindIndex(53)), 0);

    // The world matrix (columns as rows): scale (width, height, 1), then the agent's place.
    // (A mirrored or empty quad draws the same way: TheQuadOfAnySizeDraws.)
    const float* object = Block(draw, 3);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object[0], mpMovie->mWidth);
    EXPECT_FLOAT_EQ(object[3], 1.0f);
    EXPECT_FLOAT_EQ(object[5], mpMovie->mHeight);
    EXPECT_FLOAT_EQ(object[7], -1.5f);
    EXPECT_FLOAT_EQ(object[10], 1.0f);

    // The camera block is the view's camera over the pass's viewport and size.
    CameraViewValues values = mCamera;
    values.mViewport = pass->mViewport;
    values.mTargetWidth = pass->mWidth;
    values.mTargetHeight = pass->mHeight;
    float wanted[kBufferCameraFloats] = {};
    FillBufferCamera(wanted, values);
    const float* camera = Block(draw, 0);
    ASSERT_NE(camera, nullptr);
    ASSERT_GT(pass->mWidth, 0);
    for (uint32_t i = 0; i + 1 < kBufferCameraFloats; ++i)
        EXPECT_EQ(camera[i], wanted[i]) << "camera word " << i;

    // The light-projection block leads with its first vector, (1, 1, 1, 1).
    const float* projection = Block(draw, 12);
    ASSERT_NE(projection, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(projection[i], 1.0f);
}

TEST_F(HLSMovieRenderTest, TheQuadOfAnySizeDraws)
{
    const float sizes[][2] = {{-2.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, -1.0f}};
    for (const auto& size : sizes)
    {
        mpMovie->SetWidth(size[0]);
        mpMovie->SetHeight(size[1]);
        RenderView* view = View(0, true);
        mpMovie->RenderForView(*view);
        const RenderPass* pass = view->GetPass(RenderObject_HLSMovie::kPassType);
        ASSERT_EQ(pass->mRecords.mDrawCount, 1u) << size[0] << " x " << size[1];
        const float* object = Block(*pass->mRecords.mpDraws, 3);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object[0], size[0]);
        EXPECT_EQ(object[5], size[1]);
    }
}

TEST_F(HLSMovieRenderTest, NoProgramOrNoRecordDrawsNothing)
{
    RenderView* view = View(0, true);
    HLSPlaybackRecord* record = mpMovie->mpPlaybackRecord;
    mpMovie->mpPlaybackRecord = nullptr;
    mpMovie->RenderForView(*view);
    EXPECT_EQ(DrawCount(*view), 0u);
    mpMovie->mpPlaybackRecord = record;

    // A cache holding no program, and nothing to provide one.
    SetEffectProgramProvider(nullptr);
    QXEffectCache::Destroy();
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    mpMovie->RenderForView(*view);
    EXPECT_EQ(DrawCount(*view), 0u);
}
} // namespace
