// A steady frame build: two open scenes with a camera each (two views), 250 render objects in each,
// every object adding 8 draws with their sort keys to its view's main pass, built into a fresh graph
// on a frame heap reset each frame. Beside it, a hand-written loop appending the same draw records
// with the same keys to a preallocated array. The engine's heap calls are counted from the third
// frame on (the first two grow the heaps to their working size).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchHeapCalls.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/config/RenderFeatures.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
constexpr int kSceneCount = 2;
constexpr int kObjectsPerScene = 250;
constexpr int kDrawsPerObject = 8;

uint64_t DrawKey(int object, int draw)
{
    return MakeDrawSortKey(0, object % 7, draw, static_cast<float>(object % 97));
}

// Adds its draws to the main pass of every view it is given.
class BenchRenderObject : public RenderObjectInterface
{
public:
    BenchRenderObject(Scene* scene, int index) : RenderObjectInterface(scene, kCategoryMesh, 0), mIndex(index) {}
    void Render(const RenderViewChain& views, uint64_t*, const RenderContext&) override
    {
        views.ForEach([this](RenderView& view) {
            for (int draw = 0; draw < kDrawsPerObject; ++draw)
                if (DrawCall* call = view.NewDraw(5))
                {
                    call->mSortKey = DrawKey(mIndex, draw);
                    call->mPrimitiveKind = 4;
                }
        });
    }

private:
    int mIndex;
};

struct FrameBuildBench
{
    FrameBuildBench()
    {
        static const bool sStarted = StartUpToScene();
        benchmark::DoNotOptimize(sStarted);
        if (!RenderFeatures::Exists())
            RenderFeatures::Create();
        RenderFeatures::SetQualityLevel(1);
        Scene::SetLegacyChoreCameraLayers(true);
        static const char* const kNames[kSceneCount] = {"bench_frame_a.scene", "bench_frame_b.scene"};
        for (int s = 0; s < kSceneCount; ++s)
        {
            mScenes[s] = std::make_unique<Scene>();
            mCameras[s] = std::make_unique<Camera>();
            Scene& scene = *mScenes[s];
            scene.SetName(kNames[s]);
            scene.InsertIntoOpenScenes();
            scene.FindOrCreateCameraLayer(kNames[s], 0);
            scene.ActivateCamera(mCameras[s].get());
            for (int i = 0; i < kObjectsPerScene; ++i)
                mObjects.push_back(std::make_unique<BenchRenderObject>(&scene, s * kObjectsPerScene + i));
        }
    }
    ~FrameBuildBench()
    {
        mObjects.clear();
        for (int s = 0; s < kSceneCount; ++s)
        {
            mScenes[s].reset();
            mCameras[s].reset();
        }
    }

    // One frame: a graph on the frame heap, built, then both heaps reset.
    bool Frame(int32_t number)
    {
        bool visible = false;
        {
            RenderFrameTargets* targets = mFrameHeap.New<RenderFrameTargets>(16, mFrameHeap);
            RenderFrameGraph* graph = mFrameHeap.New<RenderFrameGraph>(16, mFrameHeap, number, nullptr);
            if (targets != nullptr && graph != nullptr)
                visible = BuildRenderFrame(*graph, *targets, mBuildHeap, 1.0f / 30.0f);
        }
        mBuildHeap.Reset();
        mFrameHeap.Reset();
        return visible;
    }

    std::unique_ptr<Scene> mScenes[kSceneCount];
    std::unique_ptr<Camera> mCameras[kSceneCount];
    std::vector<std::unique_ptr<BenchRenderObject>> mObjects;
    LinearHeap mFrameHeap{0x100000, -1, eMiscAlloc};
    LinearHeap mBuildHeap{0x80000, -1, eMiscAlloc};
};

void BM_FrameBuild_Engine(benchmark::State& state)
{
    FrameBuildBench bench;
    int32_t number = 2;
    for (int i = 0; i < 2; ++i)
        if (!bench.Frame(number++))
        {
            state.SkipWithError("no visible scene");
            return;
        }
    HeapCallCount heapCalls;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.Frame(number++));
        benchmark::ClobberMemory();
    }
    state.counters["heap_calls"] = HeapCallsCounted(heapCalls);
    state.SetItemsProcessed(state.iterations() * kSceneCount * kObjectsPerScene * kDrawsPerObject);
}
BENCHMARK(BM_FrameBuild_Engine)->Unit(benchmark::kMicrosecond);

// The same records and keys appended to a preallocated array.
void BM_FrameBuild_PreallocatedArray(benchmark::State& state)
{
    const size_t total = static_cast<size_t>(kSceneCount) * kObjectsPerScene * kDrawsPerObject;
    std::vector<DrawCall> records(total);
    for (auto _ : state)
    {
        size_t count = 0;
        for (int s = 0; s < kSceneCount; ++s)
            for (int i = 0; i < kObjectsPerScene; ++i)
                for (int draw = 0; draw < kDrawsPerObject; ++draw)
                {
                    DrawCall& call = records[count++];
                    call = DrawCall();
                    call.mSortKey = DrawKey(s * kObjectsPerScene + i, draw);
                    call.mPrimitiveKind = 4;
                }
        benchmark::DoNotOptimize(records.data());
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(total));
}
BENCHMARK(BM_FrameBuild_PreallocatedArray)->Unit(benchmark::kMicrosecond);
} // namespace
