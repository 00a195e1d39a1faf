// Programs of the effect cache made on the device by jobs: a request creates exactly the shaders a
// program names, a creation the device refuses is tried three times in all and then counts as
// missing, programs unused for 600 frames lose their device objects and are made again on the next
// request, the tick wraps past 65535 to 1, and the program provider answers without packs.

#include "EffectCacheFixture.h"

#include "core/memory/LinearHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectQuality.h"
#include "render/states/BlendModes.h"
#include "support/ConsoleCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>

namespace effect_cache_test
{
using ShaderPackWriter::Pack;

class EffectCacheThreadedTest : public EffectCacheFixture
{
protected:
    void LoadMesh(int32_t quality = 0)
    {
        Pack pack;
        pack.shaders = {VertexShader(), PixelShader()};
        pack.programs = {GraphicsProgram(0, quality, 0, -1)};
        ASSERT_TRUE(Load(pack));
    }
    // Asks for Mesh at High as a frame would and waits for the creation.
    static QXEffectProgram* RequestMesh(int32_t frame, int32_t quality = 0)
    {
        QXEffectProgram* program = QXEffectCache::GetProgram(nullptr, frame, 0, 0, 0, quality);
        if (program != nullptr)
            QXEffectCache::EnsureProgramReady(program, nullptr, nullptr);
        return program;
    }
};

TEST_F(EffectCacheThreadedTest, ARequestMakesTheVertexShaderFromThePackAndNoPixelShader)
{
    LoadMesh();
    QXEffectProgram* program = RequestMesh(10);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->mState, eEffectProgramState_Ready);
    EXPECT_EQ(program->mLastUsedFrame, 10);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 1u);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::PixelShader), 0u);
    const QXEffectShader* shader = program->mpPasses[0].mpShaders[0];
    ASSERT_NE(shader->mpPlatformShader, nullptr);
    EXPECT_EQ(shader->mpPlatformShader->mStage, eGFXShaderStage_Vertex);
    EXPECT_EQ(shader->mRefCount.load(), 1);
    EXPECT_NE(program->mpPasses[0].mpPlatformProgram, nullptr);
    uint32_t counts[2] = {9, 9};
    QXEffectCache::GetPendingCount(counts);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 1u);

    // A second request of a Ready program makes nothing more.
    ASSERT_EQ(RequestMesh(11), program);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 1u);
}

TEST_F(EffectCacheThreadedTest, ACreationTheDeviceRefusesIsTriedThreeTimesThenTheProgramIsMissing)
{
    LoadMesh();
    ConsoleCapture console;
    QXEffectProgram* program = nullptr;
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        d3d11rec::FailNthCreation(d3d11rec::ObjectKind::VertexShader, 1);
        if (attempt == 1)
            program = RequestMesh(1);
        else
            EXPECT_TRUE(QXEffectCache::RetryCreation(program, &Cache())) << attempt;
        ASSERT_NE(program, nullptr);
        program->Wait();
        EXPECT_EQ(program->mState, eEffectProgramState_Failed) << attempt;
        EXPECT_EQ(program->mFailedAttempts, attempt);
    }
    EXPECT_FALSE(QXEffectCache::RetryCreation(program, &Cache()));
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines().back().text, "Effect Mesh_QHI_V1 failed creation after 3 attempts.");
    EXPECT_EQ(QXEffectCache::GetProgram(nullptr, 2, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 0u);
}

TEST_F(EffectCacheThreadedTest, AFrameWaitsOnACreationThroughItsUpdateList)
{
    LoadMesh();
    LinearHeap heap(64 * 1024, -1, eMiscAlloc);
    RenderFrameUpdateList list(&heap, nullptr, 5, 0);
    QXEffectProgram* program = QXEffectCache::GetProgram(&list, 5, 0, 0, 0, 0);
    ASSERT_NE(program, nullptr);
    program->Wait();
    // Created at once or waited on: the list holds the wait unless the job had already finished.
    EXPECT_LE(list.GetCreationWaits().GetCount(), 1);
    RenderFrameFailedMemory failed;
    EXPECT_EQ(list.Apply(failed, 1, 5, 0), 0);
    EXPECT_EQ(program->mState, eEffectProgramState_Ready);
}

TEST_F(EffectCacheThreadedTest, ProgramsUnusedFor600FramesAreReleasedAndMadeAgain)
{
    LoadMesh();
    const struct
    {
        int32_t lastUsed;
        bool released;
    } rows[] = {{1000 - 599, false}, {1000 - 600, true}, {1000, false}, {1200, false}};
    for (const auto& row : rows)
    {
        QXEffectProgram* program = RequestMesh(row.lastUsed);
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(program->mState, eEffectProgramState_Ready) << row.lastUsed;
        Cache().ProcessCreations(1000, 0, QXEffectCache::kEvictionBudget);
        EXPECT_EQ(program->mState == eEffectProgramState_Released, row.released) << row.lastUsed;
        EXPECT_EQ(program->mpPasses[0].mpPlatformProgram == nullptr, row.released) << row.lastUsed;
        EXPECT_EQ(program->mpPasses[0].mpShaders[0]->mpPlatformShader == nullptr, row.released) << row.lastUsed;
    }
    // The released program came back on the next request: two vertex shaders made in all, one alive.
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 2u);
}

TEST_F(EffectCacheThreadedTest, EvictionWaitsForTheTickWindowAndSparesTheCurrentTicksPreloads)
{
    // Preloads ask at the current quality.
    LoadMesh(GetEffectQuality());
    QXEffectProgram* program = RequestMesh(1, -1);
    ASSERT_NE(program, nullptr);
    QXEffectCache::Tick();
    Cache().ProcessCreations(5000, 0, QXEffectCache::kEvictionBudget);
    EXPECT_EQ(program->mState, eEffectProgramState_Ready); // the window is open
    JobHandleBase handle = QXEffectCache::PreloadEffect(0, EffectFeatureKey{}, 0, 0.0f, 0);
    QXEffectCache::EndTick();
    EXPECT_EQ(program->mPreloadTick, Cache().GetTick());
    Cache().ProcessCreations(5000, 0, QXEffectCache::kEvictionBudget);
    EXPECT_EQ(program->mState, eEffectProgramState_Ready); // preloaded in the current tick
    QXEffectCache::Tick();
    QXEffectCache::EndTick();
    Cache().ProcessCreations(5000, 0, QXEffectCache::kEvictionBudget);
    EXPECT_EQ(program->mState, eEffectProgramState_Released);
}

TEST_F(EffectCacheThreadedTest, TheTickWrapsFrom65535ToOne)
{
    EXPECT_EQ(Cache().GetTick(), 1);
    for (int i = 0; i < 65534; ++i)
        QXEffectCache::Tick();
    EXPECT_EQ(Cache().GetTick(), 65535);
    QXEffectCache::Tick();
    EXPECT_EQ(Cache().GetTick(), 1);
    QXEffectCache::EndTick();
    EXPECT_FALSE(Cache().IsPreloadWindowOpen());
}

TEST_F(EffectCacheThreadedTest, PreloadingAMissingEffectSaysSo)
{
    ConsoleCapture console;
    JobHandleBase handle = QXEffectCache::PreloadEffect(0, EffectFeatureKey{}, 0, 0.0f, 0);
    EXPECT_TRUE(handle.IsEmpty());
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].text, "*** Trying to preload missing effect \"Mesh_V1\"");
}

// A request the packs cannot answer is told once per variant under the effects' trace, naming the
// type and the features a pack's program would carry; a program written with exactly those answers
// the same request, which is then told no more.
TEST_F(EffectCacheThreadedTest, AMissingRequestIsToldOnceWithTheFeaturesThatAnswerIt)
{
    LoadMesh();
    int32_t type = -1;
    for (int32_t i = 0; i < kEffectTypeCount && type < 0; ++i)
        if (GetEffectTypeName(i) != nullptr && std::string(GetEffectTypeName(i)) == "SceneSimple_Texture")
            type = i;
    ASSERT_GE(type, 0);
    uint32_t blend = 0;
    SetBlendModePassFlags(1, blend);
    ASSERT_NE(blend, 0u);
    // The blend features asked for and one the type does not take at this quality, resolved away.
    const DynamicFeatureSet asked =
        blend | (kAllDynamicFeatures &
                 ~EffectFeatureKey::ResolveDynamic(type, 0, kAllDynamicFeatures, 0, kRenderRunningPlatform));
    ConsoleCapture console;
    ASSERT_NE(RequestMesh(1), nullptr);
    EXPECT_EQ(QXEffectCache::GetProgram(nullptr, 1, type, 0, asked, 0), nullptr);
    EXPECT_EQ(QXEffectCache::GetProgram(nullptr, 2, type, 0, asked, 0), nullptr);
    std::vector<std::string> missing;
    for (const std::string& text : console.TextsOf("Effects"))
        if (text.rfind("Missing effect program ", 0) == 0)
            missing.push_back(text);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].rfind("Missing effect program SceneSimple_Texture_", 0), 0u) << missing[0];
    int32_t toldType = -1;
    int32_t toldQuality = -1;
    uint32_t words[3] = {};
    ASSERT_EQ(std::sscanf(missing[0].c_str() + missing[0].find(": type"), ": type %d features %X %X %X quality %d",
                          &toldType, &words[0], &words[1], &words[2], &toldQuality),
              5)
        << missing[0];
    EXPECT_EQ(toldType, type);
    EXPECT_EQ(toldQuality, 0);

    Pack pack;
    pack.shaders = {VertexShader(), PixelShader()};
    pack.programs = {GraphicsProgram(type, toldQuality, 0, 1)};
    std::copy(std::begin(words), std::end(words), pack.programs[0].features);
    ASSERT_TRUE(Load(pack));
    console.Clear();
    QXEffectProgram* program = QXEffectCache::GetProgram(nullptr, 3, type, 0, asked, 0);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(QXEffectCache::EnsureProgramReady(program, nullptr, nullptr));
    for (const std::string& text : console.TextsOf("Effects"))
        EXPECT_EQ(text.rfind("Missing effect program ", 0), std::string::npos) << text;
}

// Requests that differ only in features the type does not take name the same program: told once
// between them, however often each is asked again; a request naming another program is told too.
TEST_F(EffectCacheThreadedTest, RequestsNamingOneMissingProgramAreToldOnceBetweenThem)
{
    LoadMesh();
    int32_t type = -1;
    for (int32_t i = 0; i < kEffectTypeCount && type < 0; ++i)
        if (GetEffectTypeName(i) != nullptr && std::string(GetEffectTypeName(i)) == "SceneSimple_Texture")
            type = i;
    ASSERT_GE(type, 0);
    uint32_t blend = 0;
    SetBlendModePassFlags(1, blend);
    ASSERT_NE(blend, 0u);
    const DynamicFeatureSet ignored =
        kAllDynamicFeatures &
        ~EffectFeatureKey::ResolveDynamic(type, 0, kAllDynamicFeatures, 0, kRenderRunningPlatform);
    ASSERT_NE(ignored, 0u);
    ConsoleCapture console;
    ASSERT_NE(RequestMesh(1), nullptr);
    const DynamicFeatureSet requests[] = {blend, blend | ignored, blend, blend | ignored, 0, 0};
    int32_t frame = 1;
    for (const DynamicFeatureSet request : requests)
        EXPECT_EQ(QXEffectCache::GetProgram(nullptr, frame++, type, 0, request, 0), nullptr);
    std::vector<std::string> missing;
    for (const std::string& text : console.TextsOf("Effects"))
        if (text.rfind("Missing effect program ", 0) == 0)
            missing.push_back(text);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_NE(missing[0], missing[1]);
}

TEST_F(EffectCacheThreadedTest, DestroyingWithCreationsInFlightTakesEveryProgramDownOnce)
{
    constexpr int32_t kQualities = 4;
    constexpr int32_t kCreationClass = 1; // the class the cache's creation jobs run in
    for (int round = 0; round < 8; ++round)
    {
        Pack pack;
        pack.shaders = {VertexShader(), PixelShader()};
        for (int32_t quality = 0; quality < kQualities; ++quality)
            pack.programs.push_back(GraphicsProgram(0, quality, 0, 1));
        ASSERT_TRUE(Load(pack));
        // Creations queued behind a paused job class, which starts again while the cache goes: their
        // jobs move the programs between the state lists as the cache is taken down.
        JobScheduler::Get()->PausePriority(kCreationClass);
        for (int32_t quality = 0; quality < kQualities; ++quality)
        {
            QXEffectProgram* program = QXEffectCache::GetProgram(nullptr, 1, 0, 0, 0, quality);
            ASSERT_NE(program, nullptr) << quality;
            ASSERT_FALSE(program->IsIdle()) << quality;
        }
        std::thread resume([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            JobScheduler::Get()->ResumePriority(kCreationClass);
        });
        QXEffectCache::Destroy();
        resume.join();
        ASSERT_EQ(QXEffectCache::Get(), nullptr);
        // Nothing a program or its shaders made outlives the cache.
        for (const d3d11rec::CensusEntry& entry : d3d11rec::Census())
        {
            EXPECT_NE(entry.kind, d3d11rec::ObjectKind::VertexShader) << round;
            EXPECT_NE(entry.kind, d3d11rec::ObjectKind::PixelShader) << round;
        }
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    }
}

TEST_F(EffectCacheThreadedTest, BucketCountsFollowTheDynamicFeatureCount)
{
    const struct
    {
        int32_t features;
        uint16_t buckets;
    } rows[] = {{0, 2}, {1, 2}, {2, 2}, {3, 11}, {5, 37}, {7, 67}, {8, 131}, {27, 131}};
    for (const auto& row : rows)
        EXPECT_EQ(EffectVariantBucketCount(row.features), row.buckets) << row.features;
}

// The recent sets answer a key as the hashed look-up does: keys differing in one field only, more
// keys than the recent entries, asked in turn, and a key with no set until one is made.
TEST_F(EffectCacheThreadedTest, RecentSetsAnswerEachKeyAsTheHashedLookUpDoes)
{
    const struct
    {
        int32_t type;
        EffectVariantKey key;
    } keys[] = {{0, {0x3, 0, 0}}, {0, {0x3, 1, 0}}, {0, {0x3, 0, 7}}, {0, {0x5, 0, 0}},
                {7, {0x3, 0, 0}}, {7, {0, 2, 0}},   {1, {0, 0, 0}}};
    for (const auto& row : keys)
        ASSERT_NE(Cache().FindVariantSet(row.type, row.key, true), nullptr);
    const EffectVariantKey absent{0x3, 3, 99};
    for (int32_t round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(keys); ++i)
        {
            const auto& row = keys[(i * 3 + static_cast<size_t>(round)) % std::size(keys)];
            QXEffectVariantSet* hashed =
                Cache().FindVariantSet(row.type, row.key, QXEffectCache::HashVariantKey(row.type, row.key), false);
            EXPECT_EQ(Cache().FindVariantSet(row.type, row.key, false), hashed) << row.type << " " << i;
            EXPECT_EQ(Cache().FindVariantSet(row.type, row.key, false), hashed) << row.type << " " << i;
            EXPECT_EQ(Cache().FindVariantSet(0, absent, false), nullptr);
        }
    EXPECT_NE(Cache().FindVariantSet(0, keys[0].key, false), Cache().FindVariantSet(0, keys[2].key, false));
    // A key found without a set is found once a set is made for it, as a pack loaded later makes it.
    EXPECT_EQ(Cache().FindVariantSet(0, absent, false), nullptr);
    QXEffectVariantSet* made = Cache().FindVariantSet(0, absent, QXEffectCache::HashVariantKey(0, absent), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Cache().FindVariantSet(0, absent, false), made);
}

TEST_F(EffectCacheThreadedTest, TheProviderAnswersEveryRequestWithItsStubs)
{
    EffectProgramProvider provider;
    provider.mTypes[0].mPassCount = 2;
    provider.mTypes[0].mParameterMask.Set(3);
    provider.mTypes[0].mParameterMask.Set(70);
    SetEffectProgramProvider(&provider);
    QXEffectProgram* mesh = QXEffectCache::GetProgram(nullptr, 1, 0, 0x3, 0x5, -1);
    QXEffectProgram* again = QXEffectCache::GetProgram(nullptr, 2, 0, 0x3, 0x5, -1);
    QXEffectProgram* other = QXEffectCache::GetProgram(nullptr, 1, 7, 0, 0, 2);
    SetEffectProgramProvider(nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, again);
    EXPECT_EQ(mesh->mState, eEffectProgramState_Ready);
    EXPECT_EQ(mesh->mPassCount, 2);
    EXPECT_TRUE(mesh->mParameterMask.Test(3));
    EXPECT_TRUE(mesh->mParameterMask.Test(70));
    EXPECT_TRUE(mesh->GetPassMask(1)->Test(70));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mPassCount, 1);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::VertexShader), 0u);
    // Without the provider, a type no pack provides is missing.
    EXPECT_EQ(QXEffectCache::GetProgram(nullptr, 1, 9, 0, 0, 0), nullptr);
}

// A frame's graph keeps its program's look-up from frame to frame: a program the cache does not
// have is asked for again once the cache changed (a provider installed, the cache destroyed and
// made again), and one it has is found and stamped used by every frame.
TEST_F(EffectCacheThreadedTest, TheFrameGraphAsksForItsProgramAgainOnceTheCacheChanged)
{
    ASSERT_TRUE(IsMainThread());
    LinearHeap heap(64 * 1024, -1, eMiscAlloc);
    int32_t frame = 1;
    const auto frameProgram = [&] {
        RenderFrameGraph graph(heap, frame++, nullptr);
        graph.Setup();
        return graph.GetProgram();
    };
    const int32_t frameType = 39;
    EXPECT_EQ(frameProgram(), nullptr);
    EXPECT_EQ(frameProgram(), nullptr);

    EffectProgramProvider provider;
    provider.mTypes[frameType].mPassCount = 1;
    SetEffectProgramProvider(&provider);
    QXEffectProgram* program = frameProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program, QXEffectCache::GetProgram(nullptr, frame, frameType, 0, 0, GetEffectQuality()));
    const int32_t used = frame + 5;
    frame = used;
    EXPECT_EQ(frameProgram(), program);
    EXPECT_EQ(program->mLastUsedFrame, used);

    // The cache flushed and made again: its programs went with it, and the provider answers anew.
    QXEffectCache::Destroy();
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    QXEffectProgram* remade = frameProgram();
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade, QXEffectCache::GetProgram(nullptr, frame, frameType, 0, 0, GetEffectQuality()));
    SetEffectProgramProvider(nullptr);
    QXEffectCache::Destroy();
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    EXPECT_EQ(frameProgram(), nullptr);
    heap.Reset();
}
} // namespace effect_cache_test
