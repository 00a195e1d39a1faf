// What a frame pays to keep a view's vertex reservation free of stale bytes: one view's geometry
// job over a bucket of plain sprites, then the clear of what it left unwritten (the engine's way,
// once the job's count is known), beside clearing the whole reservation before the job writes (the
// way it was done first). The argument is the bucket's particle count: 16,000 fill 64,000 of the
// view's vertices; 100,000 would need more than one draw can index (65,536), so the job writes
// none of them and both ways clear the whole reservation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchScale.h"
#include "core/object/Ptr.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleDrawRanges.h"
#include "particles/ParticleGeometryJobParams.h"
#include "particles/ParticlesStartUp.h"

namespace
{

struct ViewClearBench
{
    explicit ViewClearBench(size_t count)
    {
        static const bool sStarted = StartUpToParticles();
        benchmark::DoNotOptimize(sStarted);
        mState = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
        mBucket = std::make_unique<ParticleBucketImpl<0>>(nullptr, false);
        mBucket->mKey.mpEmitterState = mState;
        mBucket->mKey.mSortMode = eParticleSortMode_None;
        for (size_t i = 0; i < count; ++i)
        {
            auto* entry = mBucket->mEntries.AddDefault();
            entry->mpEmitterState = mState;
            entry->mPosition = Vector3(static_cast<float>(i % 31), static_cast<float>(i % 17), -10.0f);
            entry->mColor = Color(1.0f, 0.5f, 0.25f, 1.0f);
            entry->mLife = 4.0f;
            entry->mSpriteAnimation = -1;
        }
        const int64_t reserved =
            ParticleViewVertexReservation(false, 0, false, static_cast<int32_t>(mBucket->mEntries.GetSize()));
        mVertices.resize(static_cast<size_t>(reserved));
        mParams.mpBucket = mBucket.get();
        mParams.mpVertices = mVertices.data();
        mParams.mVertexCapacity = reserved;
        mParams.mpDrawCount = &mView.mDrawCount;
        mView.mpKey = &mBucket->mKey;
        mView.mpVertices = mVertices.data();
        mView.mReservedVertices = static_cast<uint32_t>(reserved);
        mView.mVertexStride = sizeof(ParticleCornerVertex<0>);
    }

    Ptr<ParticleEmitterState> mState;
    std::unique_ptr<ParticleBucketImpl<0>> mBucket;
    std::vector<ParticleCornerVertex<0>> mVertices;
    ParticleGeometryJobParams mParams;
    ParticleViewDraw mView;
};

void Report(benchmark::State& state, const ViewClearBench& bench)
{
    state.counters["reserved_MB"] =
        static_cast<double>(bench.mVertices.size() * sizeof(bench.mVertices[0])) / (1024.0 * 1024.0);
    state.counters["written_vertices"] =
        static_cast<double>(ParticleViewVertexReservation(false, 0, false, bench.mView.mDrawCount));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ParticleViewClear_Engine(benchmark::State& state)
{
    ViewClearBench bench(BenchSize(static_cast<size_t>(state.range(0))));
    for (auto _ : state)
    {
        ParticleBucketImpl<0>::BuildParticleGeometry(&bench.mParams);
        ClearUnwrittenParticleVertices(bench.mView);
        benchmark::DoNotOptimize(bench.mVertices.data());
        benchmark::ClobberMemory();
    }
    Report(state, bench);
}

void BM_ParticleViewClear_WholeReservation(benchmark::State& state)
{
    ViewClearBench bench(BenchSize(static_cast<size_t>(state.range(0))));
    for (auto _ : state)
    {
        std::memset(static_cast<void*>(bench.mVertices.data()), 0, bench.mVertices.size() * sizeof(bench.mVertices[0]));
        ParticleBucketImpl<0>::BuildParticleGeometry(&bench.mParams);
        benchmark::DoNotOptimize(bench.mVertices.data());
        benchmark::ClobberMemory();
    }
    Report(state, bench);
}

// The clear alone, for the share it takes of the frame's work for the view.
void BM_ParticleViewClear_ClearOnly(benchmark::State& state)
{
    ViewClearBench bench(BenchSize(static_cast<size_t>(state.range(0))));
    for (auto _ : state)
    {
        std::memset(static_cast<void*>(bench.mVertices.data()), 0, bench.mVertices.size() * sizeof(bench.mVertices[0]));
        benchmark::DoNotOptimize(bench.mVertices.data());
        benchmark::ClobberMemory();
    }
    Report(state, bench);
}

} // namespace

BENCHMARK(BM_ParticleViewClear_Engine)->Arg(16000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleViewClear_WholeReservation)->Arg(16000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleViewClear_ClearOnly)->Arg(16000)->Arg(100000)->Unit(benchmark::kMicrosecond);
