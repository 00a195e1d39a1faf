// bench: threaded (scripts/bench.sh runs this file on every processor it is given).
// A frame's particle jobs: 200 buckets of 500 particles, each with its simulation job and one
// geometry job per view for 2 views, from the first enqueue until the frame's counter is back at
// zero (the frame's batch finishing, which runs queued jobs on the waiting thread too), on 4 worker
// groups beside the same frame on 1, and beside the same jobs run one after another on the main
// thread alone (no scheduler: each job function called where it would be queued). And an empty
// simulation job (no step, no view) queued and waited for beside a bare empty function job queued
// and waited for the same way. Workers are not pinned to processors: they run on whichever
// processors the process is given.
//
// The goal "4 workers at least 3x faster than 1" stands below a floor: the batch's finish runs
// queued jobs on the waiting main thread, so "1 worker" is two threads working and "4 workers" five,
// which can be at most 5/2 = 2.5x faster (min(5, processors)/2 on fewer processors: 2x on 4). Each
// frame benchmark reports its working threads ("threads") and the most speed-up the processors
// allow it over the one-worker frame ("ceiling_vs_1_worker"); the main-thread-only frame is the
// true single thread the goal means, and the second goal holds the 4 workers to 3x over it.
//
// bench goal: ParticleFrameJobs OneWorker <= 0.34
// bench goal: ParticleFrameJobs MainThreadOnly <= 0.34
// bench goal: ParticleEmptySimulationJob BareJob <= 2

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchScale.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "core/object/Ptr.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticleSimulationJob.h"
#include "particles/ParticlesStartUp.h"
#include "scene/render/RenderJobBatch.h"

namespace
{

constexpr int32_t kViews = 2;
constexpr float kStep = 1.0f / 60.0f;

void StartParticles()
{
    static const bool sStarted = StartUpToParticles();
    benchmark::DoNotOptimize(sStarted);
}

// Groups 0: no scheduler at all, every job runs on the calling thread.
struct SchedulerScope
{
    explicit SchedulerScope(int32_t groups)
    {
        StartParticles();
        if (groups > 0)
            JobScheduler::Create(groups);
    }
    ~SchedulerScope() { JobScheduler::Destroy(); }
};

int32_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(CPU_COUNT(&set), 1);
}

// One bucket of the frame with its job records and each view's vertices.
struct FrameBucket
{
    explicit FrameBucket(size_t particles) : mBucket(std::make_unique<ParticleBucketImpl<0>>(nullptr, false))
    {
        mState = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
        mBucket->mKey.mpEmitterState = mState;
        mBucket->mKey.mSortMode = eParticleSortMode_None;
        for (size_t i = 0; i < particles; ++i)
        {
            auto* entry = mBucket->mEntries.AddDefault();
            entry->mpEmitterState = mState;
            entry->mPosition = Vector3(static_cast<float>(i % 23), static_cast<float>(i % 7), -10.0f);
            entry->mVelocity = Vector3(0.0f, 0.1f, 0.0f);
            entry->mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
            // Long lives: no particle dies while the benchmark runs, so every frame does the same work.
            entry->mLife = 1.0e9f;
            entry->mSpriteAnimation = -1;
        }
        for (int32_t v = 0; v < kViews; ++v)
        {
            mVertices[v].resize(4 * particles);
            mViews[v].mpBucket = mBucket.get();
            mViews[v].mpVertices = mVertices[v].data();
            mViews[v].mVertexCapacity = static_cast<int64_t>(4 * particles);
            mViews[v].mpDrawCount = &mCounts[v];
            mSlots[v] = &mViews[v];
        }
        mParams.mpBucket = mBucket.get();
        mParams.mTimeStep = kStep;
        mParams.mpGeometryJob = &ParticleBucketImpl<0>::BuildParticleGeometry;
        mParams.miGeometryJobCount = kViews;
        mParams.mpGeometryJobs = mSlots;
    }
    void Count(JobCounter& counter)
    {
        mParams.mpJobCounter = &counter;
        for (ParticleGeometryJobParams& view : mViews)
            view.mpJobCounter = &counter;
    }

    Ptr<ParticleEmitterState> mState;
    std::unique_ptr<ParticleBucketImpl<0>> mBucket;
    std::vector<ParticleCornerVertex<0>> mVertices[kViews];
    ParticleGeometryJobParams mViews[kViews];
    ParticleGeometryJobParams* mSlots[kViews] = {};
    int32_t mCounts[kViews] = {};
    ParticleSimulationJobParams mParams;
};

void RunFrames(benchmark::State& state, int32_t groups)
{
    SchedulerScope scope(groups);
    JobScheduler* scheduler = JobScheduler::Get();
    const size_t bucketCount = BenchSize(200);
    std::vector<std::unique_ptr<FrameBucket>> buckets;
    for (size_t i = 0; i < bucketCount; ++i)
        buckets.push_back(std::make_unique<FrameBucket>(BenchSize(500)));
    LinearHeap heap(0x1000, -1, eMiscAlloc);
    for (auto _ : state)
    {
        RenderJobBatch batch(heap);
        batch.Reset();
        for (auto& bucket : buckets)
        {
            bucket->Count(batch.GetJobs());
            batch.GetJobs().Begin();
            JobHandleBase handle;
            if (scheduler != nullptr)
                handle =
                    scheduler->EnqueueFunction(&ParticleBucketImpl<0>::SimulateJob, &bucket->mParams, 1, JobKey{}, 0);
            if (handle.IsEmpty())
                ParticleBucketImpl<0>::SimulateJob(&bucket->mParams);
            handle.Release();
        }
        batch.Finish();
        benchmark::DoNotOptimize(buckets.front()->mCounts[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bucketCount));
    // The workers and the main thread, which runs queued jobs while it waits; no more than the
    // processors can run at once.
    const int32_t processors = UsableProcessors();
    const int32_t threads = std::min(groups + 1, processors);
    const int32_t oneWorkerThreads = std::min(2, processors);
    state.counters["threads"] = threads;
    state.counters["ceiling_vs_1_worker"] = static_cast<double>(threads) / oneWorkerThreads;
}

void BM_ParticleFrameJobs_Engine(benchmark::State& state)
{
    RunFrames(state, 4);
}

void BM_ParticleFrameJobs_OneWorker(benchmark::State& state)
{
    RunFrames(state, 1);
}

void BM_ParticleFrameJobs_MainThreadOnly(benchmark::State& state)
{
    RunFrames(state, 0);
}

void EmptyFunction(void*) {}

void BM_ParticleEmptySimulationJob_Engine(benchmark::State& state)
{
    SchedulerScope scope(2);
    JobScheduler* scheduler = JobScheduler::Get();
    ParticleBucketImpl<0> bucket(nullptr, false);
    JobCounter counter;
    ParticleSimulationJobParams params;
    params.mpBucket = &bucket;
    params.mpJobCounter = &counter;
    for (auto _ : state)
    {
        counter.Begin();
        JobHandleBase handle = scheduler->EnqueueFunction(&ParticleBucketImpl<0>::SimulateJob, &params, 1, JobKey{}, 0);
        handle.Release();
        counter.Wait();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ParticleEmptySimulationJob_BareJob(benchmark::State& state)
{
    SchedulerScope scope(2);
    JobScheduler* scheduler = JobScheduler::Get();
    for (auto _ : state)
    {
        JobHandleBase handle = scheduler->EnqueueFunction(&EmptyFunction, nullptr, 1, JobKey{}, 0);
        scheduler->Wait(handle);
        handle.Release();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_ParticleFrameJobs_Engine)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrameJobs_OneWorker)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrameJobs_MainThreadOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleEmptySimulationJob_Engine)->UseRealTime();
BENCHMARK(BM_ParticleEmptySimulationJob_BareJob)->UseRealTime();
