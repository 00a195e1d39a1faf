// Packed key tracks against plain arrays of the same keys: decoding the key time stream one key
// after another against reading raw float times, and sampling a packed float track of 150 knot
// keys at random times against std::upper_bound and a lerp.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "UpperBoundLerp.h"
#include "animation/AnimationStartUp.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/compressed/CompressedKeyTimes.h"

namespace
{
constexpr int32_t kStreamKeys = 4096;
constexpr int32_t kBlockKeys = 32;

// A time stream of blocks of 32 keys with 4-bit absolute steps in [0, 0.5].
struct TimeStreamFixture
{
    std::vector<uint8_t> mBytes;
    std::vector<float> mRawTimes;

    TimeStreamFixture()
    {
        uint64_t bitCount = 0;
        auto put = [this, &bitCount](uint32_t value, uint32_t bits) {
            for (uint32_t i = 0; i < bits; ++i, ++bitCount)
            {
                if (bitCount % 8 == 0)
                    mBytes.push_back(0);
                mBytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (bitCount % 8));
            }
        };
        put(3, 3);     // width field: 3 bits
        put(7, 3);     // length field: 8 bits
        put(0, 4);     // no scale bits
        put(3, 3);     // scale 0.5
        float time = -1.0f / 30.0f;
        for (int32_t key = 0; key < kStreamKeys; ++key)
        {
            if (key % kBlockKeys == 0)
                put(0, 1), put(4, 3), put(kBlockKeys, 8);
            const uint32_t code = static_cast<uint32_t>((key * 7) % 16);
            put(code, 4);
            time += static_cast<float>(code) / 15.0f * 0.5f;
            mRawTimes.push_back(time);
        }
        mBytes.resize(mBytes.size() + 8);
    }
};

const TimeStreamFixture& TimeStream()
{
    static const TimeStreamFixture fixture;
    return fixture;
}

void BM_PackedKeyTimesNext_Engine(benchmark::State& state)
{
    const TimeStreamFixture& fixture = TimeStream();
    CompressedKeyTimes times;
    times.Attach(fixture.mBytes.data(), static_cast<uint32_t>(fixture.mBytes.size()));
    times.Reset();
    for (auto _ : state)
    {
        if (times.mKeyIndex + 1 >= kStreamKeys)
            times.Reset();
        times.Next(kStreamKeys);
        benchmark::DoNotOptimize(times.mNextTime);
    }
}

// The alternative: the same times stored as floats, read in order.
void BM_PackedKeyTimesNext_RawFloats(benchmark::State& state)
{
    const std::vector<float>& raw = TimeStream().mRawTimes;
    size_t i = 0;
    for (auto _ : state)
    {
        float time = raw[i++ & (kStreamKeys - 1)];
        benchmark::DoNotOptimize(time);
    }
}

constexpr int kTrackKeys = 150;
constexpr float kStep = 0.1f;
constexpr size_t kSampleTimes = 4096;

struct PackedFloatFixture
{
    CompressedKeys<float> mTrack;
    std::vector<float> mTimes;
    std::vector<float> mKeyTimes;
    std::vector<float> mKeyValues;

    PackedFloatFixture()
    {
        StartUpToAnimation();
        mTrack.AllocateKeys(kTrackKeys);
        for (int i = 0; i < kTrackKeys; ++i)
        {
            mTrack.mpTimes[i] = static_cast<float>(i) * kStep;
            mTrack.mpValues[i] = static_cast<float>((i * 37) % 101);
            mKeyTimes.push_back(mTrack.mpTimes[i]);
            mKeyValues.push_back(mTrack.mpValues[i]);
        }
        // Every mode field 1: knot keys.
        for (size_t b = 0; b < CompressedKeys<float>::ModeBytes(kTrackKeys); ++b)
            mTrack.mpModes[b] = 0x55;
        const std::vector<uint32_t> order = MakeRandomOrder(BenchSize(kSampleTimes), kSampleTimes);
        for (uint32_t at : order)
            mTimes.push_back(static_cast<float>(at) * (kStep * kTrackKeys / kSampleTimes));
    }
};

PackedFloatFixture& PackedFloats()
{
    static PackedFloatFixture fixture;
    return fixture;
}

void BM_PackedFloatSample_Engine(benchmark::State& state)
{
    PackedFloatFixture& fixture = PackedFloats();
    AnimatedValueOutput<float> output;
    const size_t count = fixture.mTimes.size();
    size_t i = 0;
    for (auto _ : state)
    {
        fixture.mTrack.Compute(output, nullptr, fixture.mTimes[i++ % count], 1.0f);
        benchmark::DoNotOptimize(output.mValue);
    }
}

// The alternative: the segment by std::upper_bound over the key times, then a lerp.
void BM_PackedFloatSample_UpperBound(benchmark::State& state)
{
    const PackedFloatFixture& fixture = PackedFloats();
    const std::vector<float>& keys = fixture.mKeyTimes;
    const std::vector<float>& values = fixture.mKeyValues;
    const size_t count = fixture.mTimes.size();
    size_t i = 0;
    for (auto _ : state)
    {
        const float result = UpperBoundLerp(keys, values, fixture.mTimes[i++ % count]);
        benchmark::DoNotOptimize(result);
    }
}
} // namespace

BENCHMARK(BM_PackedKeyTimesNext_Engine);
BENCHMARK(BM_PackedKeyTimesNext_RawFloats);
BENCHMARK(BM_PackedFloatSample_Engine);
BENCHMARK(BM_PackedFloatSample_UpperBound);
