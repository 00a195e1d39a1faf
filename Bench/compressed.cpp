// Packed key tracks against plain arrays of the same keys: decoding the key time stream one key
// after another against reading raw float times; sampling a packed float track of 150 knot keys at
// random times against std::upper_bound and a lerp; playing 100 packed Vector3, rotation and
// transform tracks at 60 Hz against the same keys as keyframed tracks; and decoding a packed track
// again after a jump back against copying its keys.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "UpperBoundLerp.h"
#include "animation/AnimationStartUp.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/compressed/CompressedKeyTimes.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/PackedComponentTraits.h"

namespace
{
constexpr int32_t kStreamKeys = 4096;
constexpr int32_t kBlockKeys = 32;

// Fields of n bits, least significant bit first, as the packed streams store them.
struct BenchBits
{
    std::vector<uint8_t> mBytes;
    uint64_t mBitCount = 0;

    void Put(uint32_t value, uint32_t bits)
    {
        for (uint32_t i = 0; i < bits; ++i, ++mBitCount)
        {
            if (mBitCount % 8 == 0)
                mBytes.push_back(0);
            mBytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (mBitCount % 8));
        }
    }
};

// A time stream of blocks of 32 keys with 4-bit absolute steps in [0, 0.5].
struct TimeStreamFixture
{
    std::vector<uint8_t> mBytes;
    std::vector<float> mRawTimes;

    TimeStreamFixture()
    {
        BenchBits bits;
        auto put = [&bits](uint32_t value, uint32_t count) { bits.Put(value, count); };
        put(3, 3); // width field: 3 bits
        put(7, 3); // length field: 8 bits
        put(0, 4); // no scale bits
        put(3, 3); // scale 0.5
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
        mBytes = bits.mBytes;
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
constexpr float kCompressedStep = 0.1f;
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
            mTrack.mpTimes[i] = static_cast<float>(i) * kCompressedStep;
            mTrack.mpValues[i] = static_cast<float>((i * 37) % 101);
            mKeyTimes.push_back(mTrack.mpTimes[i]);
            mKeyValues.push_back(mTrack.mpValues[i]);
        }
        // Every mode field 1: knot keys.
        for (size_t b = 0; b < CompressedKeys<float>::ModeBytes(kTrackKeys); ++b)
            mTrack.mpModes[b] = 0x55;
        const std::vector<uint32_t> order = MakeRandomOrder(BenchSize(kSampleTimes), kSampleTimes);
        for (uint32_t at : order)
            mTimes.push_back(static_cast<float>(at) * (kCompressedStep * kTrackKeys / kSampleTimes));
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
// 100 packed tracks of each kind (Vector3, rotation, transform) of 5 s at 30 keys a second (8-bit
// deltas in blocks of 30 keys), and the same keys as keyframed tracks; both played at 60 Hz.
constexpr int kPackedTracks = 100;
constexpr uint32_t kPackedKeys = 150;

template <class Packed, class T, uint32_t kComponents>
struct PackedTrackFixture
{
    using Value = T;
    std::vector<std::vector<uint8_t>> mValueBytes;
    std::vector<uint8_t> mTimeBytes;
    std::vector<Packed> mPacked;
    std::vector<KeyframedValue<T>> mKeyed;
    std::vector<T> mRawKeys;

    PackedTrackFixture() : mPacked(static_cast<size_t>(BenchSize(kPackedTracks * 100) / 100)), mKeyed(mPacked.size())
    {
        StartUpToAnimation();
        BenchBits times;
        times.Put(0, 3), times.Put(7, 3), times.Put(0, 4), times.Put(5, 3);
        times.Put(1, 1), times.Put(kPackedKeys, 8); // frames of 1/30 s, one block
        mTimeBytes = times.mBytes;
        for (size_t t = 0; t < mPacked.size(); ++t)
        {
            BenchBits values;
            values.Put(kPackedKeys, 14);
            for (uint32_t c = 0; c < kComponents; ++c)
                values.Put(4, 3);
            values.Put(0, 4), values.Put(5, 4), values.Put(7, 3), values.Put(1, 2), values.Put(0, 1);
            for (uint32_t key = 0; key < kPackedKeys; ++key)
            {
                if (key % 30 == 0)
                {
                    values.Put(0, 1);
                    for (uint32_t c = 0; c < kComponents; ++c)
                        values.Put(8, 4);
                    values.Put(30, 8);
                }
                for (uint32_t c = 0; c < kComponents; ++c)
                    values.Put(static_cast<uint32_t>((key * 37 + c * 11 + t) % 256), 8);
            }
            mValueBytes.push_back(values.mBytes);
            mPacked[t].AttachStreams(mValueBytes[t].data(), static_cast<uint32_t>(mValueBytes[t].size()),
                                     mTimeBytes.data(), static_cast<uint32_t>(mTimeBytes.size()));
            for (uint32_t key = 0; key < kPackedKeys; ++key)
            {
                const float time = static_cast<float>(key) / 30.0f;
                ComputedValue<T> output;
                const float contribution = 1.0f;
                mPacked[t].ComputeValue(&output, nullptr, time, &contribution);
                mKeyed[t].AddSample(time, output.mValue, eTangentKnot);
                mRawKeys.push_back(output.mValue);
            }
        }
    }

    static PackedTrackFixture& Get()
    {
        static PackedTrackFixture fixture;
        return fixture;
    }
};

using PackedVectors = PackedTrackFixture<CompressedVector3Keys2, Vector3, 3>;
using PackedRotations = PackedTrackFixture<CompressedQuaternionKeys2, Quaternion, 4>;
using PackedTransforms = PackedTrackFixture<CompressedTransformKeys, Transform, 7>;

// One sample of one track per iteration: every track at one frame, then the next frame.
template <class T, class Track>
void PlayTracks(benchmark::State& state, std::vector<Track>& tracks)
{
    ComputedValue<T> output;
    const float contribution = 1.0f;
    size_t track = 0;
    int frame = 0;
    for (auto _ : state)
    {
        tracks[track].ComputeValue(&output, nullptr, static_cast<float>(frame) / 60.0f, &contribution);
        benchmark::DoNotOptimize(output.mValue);
        if (++track == tracks.size())
        {
            track = 0;
            frame = frame == 299 ? 0 : frame + 1;
        }
    }
}

template <class Fixture>
void BM_PackedPlay_Engine(benchmark::State& state)
{
    PlayTracks<typename Fixture::Value>(state, Fixture::Get().mPacked);
}

// The alternative: the same keys, decoded once, as keyframed tracks.
template <class Fixture>
void BM_PackedPlay_Keyframed(benchmark::State& state)
{
    PlayTracks<typename Fixture::Value>(state, Fixture::Get().mKeyed);
}

// A jump from the end back to the start and forward to the end again: the track decodes every key
// once more (reported per key).
template <class Fixture>
void BM_PackedRewind_Engine(benchmark::State& state)
{
    auto& track = Fixture::Get().mPacked[0];
    ComputedValue<typename Fixture::Value> output;
    const float contribution = 1.0f;
    for (auto _ : state)
    {
        track.ComputeValue(&output, nullptr, 0.0f, &contribution);
        track.ComputeValue(&output, nullptr, 5.0f, &contribution);
        benchmark::DoNotOptimize(output.mValue);
    }
    state.SetItemsProcessed(state.iterations() * kPackedKeys);
}

// A floor: copying the same keys, already decoded, out of a plain array. It leaves out the decoding
// a packed track must do again after a jump back (its values are changes from the key before, so
// the keys up to the time asked for are read once more: bit fields, block headers, the sums and,
// for rotations, the normalising).
// bench goal: PackedVector3Rewind Memcpy (floor)
// bench goal: PackedQuaternionRewind Memcpy (floor)
// bench goal: PackedTransformRewind Memcpy (floor)
template <class Fixture>
void BM_PackedRewind_Memcpy(benchmark::State& state)
{
    using T = typename Fixture::Value;
    const std::vector<T>& raw = Fixture::Get().mRawKeys;
    std::vector<T> copy(kPackedKeys);
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(copy.data()), raw.data(), sizeof(T) * kPackedKeys);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPackedKeys);
}

// The floor of a rotation re-decode: the same 8-bit codes of track 0 already unpacked into bytes,
// each turned into a change by the same arithmetic and every key normalised by
// Quaternion::Normalize, without reading bits, blocks or modes (reported per key).
// bench goal: PackedQuaternionRewind BareLoop <= 1.5 (floor)
void BM_PackedQuaternionRewind_BareLoop(benchmark::State& state)
{
    const float scale = PackedComponentTraits<Quaternion>::kScales[5];
    const float mask = 255.0f;
    std::vector<uint8_t> codes;
    for (uint32_t key = 0; key < kPackedKeys; ++key)
    {
        for (uint32_t c = 0; c < 4; ++c)
            codes.push_back(static_cast<uint8_t>((key * 37 + c * 11) % 256));
    }
    std::vector<Quaternion> keys(kPackedKeys);
    for (auto _ : state)
    {
        Quaternion q;
        for (uint32_t key = 0; key < kPackedKeys; ++key)
        {
            const uint8_t* code = &codes[key * 4];
            q.x += static_cast<float>(code[0]) / mask * (2.0f * scale) - scale;
            q.y += static_cast<float>(code[1]) / mask * (2.0f * scale) - scale;
            q.z += static_cast<float>(code[2]) / mask * (2.0f * scale) - scale;
            q.w += static_cast<float>(code[3]) / mask * (2.0f * scale) - scale;
            q.Normalize();
            keys[key] = q;
        }
        benchmark::DoNotOptimize(keys.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPackedKeys);
}

BENCHMARK(BM_PackedKeyTimesNext_Engine);
BENCHMARK(BM_PackedKeyTimesNext_RawFloats);
BENCHMARK(BM_PackedFloatSample_Engine);
BENCHMARK(BM_PackedFloatSample_UpperBound);

// The four benchmarks of each kind of packed track, named after the kind.
template <class Fixture>
int RegisterPackedTrackBenchmarks(const std::string& kind)
{
    const std::string prefix = "BM_Packed" + kind;
    benchmark::RegisterBenchmark((prefix + "Play_Engine").c_str(), BM_PackedPlay_Engine<Fixture>);
    benchmark::RegisterBenchmark((prefix + "Play_Keyframed").c_str(), BM_PackedPlay_Keyframed<Fixture>);
    benchmark::RegisterBenchmark((prefix + "Rewind_Engine").c_str(), BM_PackedRewind_Engine<Fixture>);
    benchmark::RegisterBenchmark((prefix + "Rewind_Memcpy").c_str(), BM_PackedRewind_Memcpy<Fixture>);
    return 0;
}

// A braced list registers them in order.
[[maybe_unused]] const int kPackedTrackBenchmarks[] = {RegisterPackedTrackBenchmarks<PackedVectors>("Vector3"),
                                                       RegisterPackedTrackBenchmarks<PackedRotations>("Quaternion"),
                                                       RegisterPackedTrackBenchmarks<PackedTransforms>("Transform")};
BENCHMARK(BM_PackedQuaternionRewind_BareLoop);
} // namespace
