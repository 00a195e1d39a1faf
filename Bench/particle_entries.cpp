// A particle bucket's entries: spawning a batch of 100,000 particles beside a hand loop that builds
// the same entries in a reserved std::vector (the same counted references, colour halving, sprite
// scaling and ageing); removing one emitter's half of them beside a hand swap-with-last loop with
// the same reference changes; and appending default entries one at a time beside
// std::vector::push_back growing by the same rule (the capacity, at least 4).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchScale.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleSpawnRecord.h"
#include "particles/ParticlesStartUp.h"

namespace
{

using Entry = ParticleEntryOf<0>;

struct SpawnBench
{
    SpawnBench()
    {
        static const bool sStarted = StartUpToParticles();
        benchmark::DoNotOptimize(sStarted);
        for (Ptr<ParticleEmitterState>& state : mStates)
            state = ParticleEmitterState::Create();
        mGroup.mForce = Vector3(0.0f, -9.8f, 0.0f);
        const size_t count = BenchSize(100000);
        mRecords.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            ParticleSpawnRecord& r = mRecords[i];
            r.mpEmitterState = mStates[i % 2].Get();
            r.mColor = Color(1.0f, 0.5f, 0.25f, 1.0f);
            r.mPosition = Vector3(static_cast<float>(i % 97), 1.0f, 2.0f);
            r.mVelocity = Vector3(1.0f, static_cast<float>(i % 13), 0.0f);
            r.mScaleX = 1.0f + static_cast<float>(i % 5);
            r.mScaleY = 2.0f;
            r.mLife = 3.0f;
            r.mRotation = 0.5f;
            r.mRotationSpeed = 1.0f;
            r.mInitialAge = (i % 4) * 0.01f;
        }
    }

    Ptr<ParticleEmitterState> mStates[2];
    ParticleAffectorGroup mGroup;
    std::vector<ParticleSpawnRecord> mRecords;
};

SpawnBench& GetSpawnBench()
{
    static SpawnBench bench;
    return bench;
}

// What spawning does for one record, written out by hand for the comparison.
void BuildByHand(Entry& e, const ParticleSpawnRecord& r, const Vector2& sprite, const Vector3& force)
{
    e.mpEmitterState = r.mpEmitterState;
    e.mColor = Color(r.mColor.r * 0.5f, r.mColor.g * 0.5f, r.mColor.b * 0.5f, r.mColor.a * 0.5f);
    e.mPosition = r.mPosition;
    e.mVelocity = r.mVelocity;
    e.mLife = r.mLife;
    e.mSpriteAnimationRate = r.mSpriteAnimationRate;
    e.mBounce = r.mBounce;
    e.mTwist = r.mTwist;
    e.mTwistSpeed = r.mTwistSpeed;
    e.mSpriteAnimation = r.mSpriteAnimation;
    e.mScale = Vector2(r.mScaleX * sprite.x, r.mScaleY * sprite.y);
    e.mSize = e.mScale.x >= e.mScale.y ? e.mScale.x : e.mScale.y;
    e.mAge = r.mInitialAge;
    e.mPropertyAnimation = static_cast<float>(r.mPropertyAnimation) + 0.5f;
    e.mRotation = r.mRotation;
    e.mRotationSpeed = r.mRotationSpeed;
    const float u = e.mAge;
    if (u > 0.000001f)
    {
        const float k = 0.5f * u * u * r.mpEmitterState->mGlobalSpeedWeight;
        e.mPosition =
            Vector3(e.mPosition.x + u * e.mVelocity.x + k * force.x, e.mPosition.y + u * e.mVelocity.y + k * force.y,
                    e.mPosition.z + u * e.mVelocity.z + k * force.z);
        e.mVelocity = Vector3(e.mVelocity.x + u * force.x, e.mVelocity.y + u * force.y, e.mVelocity.z + u * force.z);
        e.mRotation += u * e.mRotationSpeed;
    }
}

void BM_ParticleSpawn_Engine(benchmark::State& state)
{
    SpawnBench& bench = GetSpawnBench();
    const int32_t count = static_cast<int32_t>(bench.mRecords.size());
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(0.5f, 0.5f);
    bucket.mpAffectorGroup = &bench.mGroup;
    bucket.mReserveCount = count;
    for (auto _ : state)
    {
        bucket.SpawnParticles(bench.mRecords.data(), count);
        benchmark::DoNotOptimize(bucket.mEntries.mpStorage);
        benchmark::ClobberMemory();
        state.PauseTiming();
        bucket.mEntries.Truncate(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParticleSpawn_ReservedVector(benchmark::State& state)
{
    SpawnBench& bench = GetSpawnBench();
    const size_t count = bench.mRecords.size();
    const Vector2 sprite(0.5f, 0.5f);
    std::vector<Entry> entries;
    entries.reserve(count);
    for (auto _ : state)
    {
        const Vector3 force = bench.mGroup.mForce;
        for (const ParticleSpawnRecord& record : bench.mRecords)
        {
            if (record.mpEmitterState == nullptr)
                continue;
            BuildByHand(entries.emplace_back(), record, sprite, force);
        }
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        entries.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// Half of the particles, alternating, belong to the emitter that leaves.
void BM_ParticleRemoveEmitter_Engine(benchmark::State& state)
{
    SpawnBench& bench = GetSpawnBench();
    const int32_t count = static_cast<int32_t>(bench.mRecords.size());
    ParticleBucketImpl<0> bucket(nullptr, false);
    bucket.mSpriteSize = Vector2(1.0f, 1.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        bucket.mEntries.Truncate(0);
        bucket.SpawnParticles(bench.mRecords.data(), count);
        bucket.mReserveCount = count;
        state.ResumeTiming();
        bucket.RemoveEmitterParticles(bench.mStates[0].Get());
        benchmark::DoNotOptimize(bucket.mEntries.mpStorage);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParticleRemoveEmitter_SwapWithLast(benchmark::State& state)
{
    SpawnBench& bench = GetSpawnBench();
    const size_t count = bench.mRecords.size();
    std::vector<Entry> entries;
    entries.reserve(count);
    int32_t reserve = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        entries.clear();
        for (const ParticleSpawnRecord& record : bench.mRecords)
            BuildByHand(entries.emplace_back(), record, Vector2(1.0f, 1.0f), Vector3());
        reserve = static_cast<int32_t>(count);
        state.ResumeTiming();
        ParticleEmitterState* leaving = bench.mStates[0].Get();
        for (size_t i = 0; i < entries.size();)
        {
            if (entries[i].mpEmitterState.Get() != leaving)
            {
                ++i;
                continue;
            }
            --reserve;
            --entries[i].mpEmitterState->miLiveCount;
            entries[i] = entries.back();
            entries.pop_back();
        }
        reserve = reserve > 0 ? reserve : 0;
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(reserve);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// Appending default entries one at a time into a new array: the growth steps and their moves.
void BM_ParticleAddElement_Engine(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(BenchSize(100000));
    for (auto _ : state)
    {
        DCArray<Entry> entries;
        for (int32_t i = 0; i < count; ++i)
            entries.AddDefault()->mAge = static_cast<float>(i);
        benchmark::DoNotOptimize(entries.mpStorage);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ParticleAddElement_StdVector(benchmark::State& state)
{
    const size_t count = BenchSize(100000);
    for (auto _ : state)
    {
        std::vector<Entry> entries;
        for (size_t i = 0; i < count; ++i)
        {
            if (entries.size() == entries.capacity())
                entries.reserve(entries.capacity() + (entries.capacity() > 4 ? entries.capacity() : 4));
            entries.emplace_back().mAge = static_cast<float>(i);
        }
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

} // namespace

BENCHMARK(BM_ParticleSpawn_Engine);
BENCHMARK(BM_ParticleSpawn_ReservedVector);
BENCHMARK(BM_ParticleRemoveEmitter_Engine);
BENCHMARK(BM_ParticleRemoveEmitter_SwapWithLast);
BENCHMARK(BM_ParticleAddElement_Engine);
BENCHMARK(BM_ParticleAddElement_StdVector);
