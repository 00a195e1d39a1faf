// Keyframed tracks against hand-written samplers over the same keys: 150 knot keys (float and
// Vector3) against std::upper_bound and a lerp, at sequential and at random times, evenly spaced and
// (Vector3) unevenly spaced; 150 smooth keys
// against a hand-written Catmull-Rom; the direct read of a 100,000-key Vector3 track from a binary
// meta stream against memcpy of its bytes (a floor) and against the same work by hand; and a described type's getter
// against a function-local static.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchOrder.h"
#include "BenchScale.h"
#include "BenchSupport.h"
#include "UpperBoundLerp.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
constexpr int kKeys = 150;
constexpr float kAnimationStep = 0.1f;
constexpr size_t kTimes = 4096;

// Times across the whole track: in order, or in a fixed random order.
std::vector<float> MakeTimes(bool random)
{
    std::vector<float> times(kTimes);
    const std::vector<uint32_t> order = MakeRandomOrder(kTimes, kTimes);
    for (size_t i = 0; i < kTimes; ++i)
    {
        const size_t at = random ? order[i] : i;
        times[i] = static_cast<float>(at) * (kAnimationStep * kKeys / kTimes);
    }
    return times;
}

template <class T>
T KeyValue(int i);
template <>
float KeyValue<float>(int i)
{
    return static_cast<float>((i * 37) % 101);
}
template <>
Vector3 KeyValue<Vector3>(int i)
{
    return Vector3(static_cast<float>(i % 7), static_cast<float>((i * 3) % 11), static_cast<float>(-i));
}

template <class T>
struct TrackFixture
{
    KeyframedValue<T> mTrack;
    std::vector<float> mKeyTimes;
    std::vector<T> mKeyValues;

    // Uneven keys are 0.2 to 1.8 steps apart in a fixed pattern, over the same length of time.
    explicit TrackFixture(TangentMode mode, bool uneven = false)
    {
        StartUpToChore();
        float time = 0.0f;
        for (int i = 0; i < kKeys; ++i)
        {
            KeyframedValueSample<T>* key = mTrack.mSamples.AddDefault();
            key->mTime = uneven ? time : static_cast<float>(i) * kAnimationStep;
            time += kAnimationStep * (0.2f + 1.6f * static_cast<float>((i * 7) % 9) / 8.0f);
            key->mValue = KeyValue<T>(i);
            key->mTangentMode = mode;
            mKeyTimes.push_back(key->mTime);
            mKeyValues.push_back(key->mValue);
        }
        mTrack.FixupSamples();
    }
};

template <class T>
const TrackFixture<T>& KnotTrack()
{
    static const TrackFixture<T> fixture(eTangentKnot);
    return fixture;
}

const TrackFixture<Vector3>& UnevenTrack()
{
    static const TrackFixture<Vector3> fixture(eTangentKnot, true);
    return fixture;
}

const TrackFixture<float>& SmoothTrack()
{
    static const TrackFixture<float> fixture(eTangentSmooth);
    return fixture;
}

template <class T>
void SampleEngine(benchmark::State& state, const TrackFixture<T>& fixture, bool random)
{
    const std::vector<float> times = MakeTimes(random);
    KeyframedValue<T>& track = const_cast<KeyframedValue<T>&>(fixture.mTrack);
    AnimatedValueOutput<T> output;
    size_t i = 0;
    for (auto _ : state)
    {
        track.Compute(output, nullptr, times[i++ & (kTimes - 1)], 1.0f);
        benchmark::DoNotOptimize(output.mValue);
    }
}

// The alternative: the segment by std::upper_bound over the key times, then a lerp.
template <class T>
void SampleUpperBound(benchmark::State& state, const TrackFixture<T>& fixture, bool random)
{
    const std::vector<float> times = MakeTimes(random);
    const std::vector<float>& keys = fixture.mKeyTimes;
    const std::vector<T>& values = fixture.mKeyValues;
    size_t i = 0;
    for (auto _ : state)
    {
        const T result = UpperBoundLerp(keys, values, times[i++ & (kTimes - 1)]);
        benchmark::DoNotOptimize(result);
    }
}

void BM_KeyframedFloatSequential_Engine(benchmark::State& state)
{
    SampleEngine(state, KnotTrack<float>(), false);
}
void BM_KeyframedFloatSequential_UpperBound(benchmark::State& state)
{
    SampleUpperBound(state, KnotTrack<float>(), false);
}
void BM_KeyframedFloatRandom_Engine(benchmark::State& state)
{
    SampleEngine(state, KnotTrack<float>(), true);
}
void BM_KeyframedFloatRandom_UpperBound(benchmark::State& state)
{
    SampleUpperBound(state, KnotTrack<float>(), true);
}
void BM_KeyframedVector3Random_Engine(benchmark::State& state)
{
    SampleEngine(state, KnotTrack<Vector3>(), true);
}
void BM_KeyframedVector3Random_UpperBound(benchmark::State& state)
{
    SampleUpperBound(state, KnotTrack<Vector3>(), true);
}
void BM_KeyframedVector3Uneven_Engine(benchmark::State& state)
{
    SampleEngine(state, UnevenTrack(), true);
}
void BM_KeyframedVector3Uneven_UpperBound(benchmark::State& state)
{
    SampleUpperBound(state, UnevenTrack(), true);
}

void BM_KeyframedFloatSmooth_Engine(benchmark::State& state)
{
    SampleEngine(state, SmoothTrack(), true);
}

// The alternative: the same segment search and outer points, and the uniform Catmull-Rom cubic.
void BM_KeyframedFloatSmooth_CatmullRom(benchmark::State& state)
{
    const std::vector<float> times = MakeTimes(true);
    const std::vector<float>& keys = SmoothTrack().mKeyTimes;
    const std::vector<float>& v = SmoothTrack().mKeyValues;
    const size_t n = keys.size();
    size_t i = 0;
    for (auto _ : state)
    {
        const float x = times[i++ & (kTimes - 1)];
        const size_t hi = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), x) - keys.begin());
        float result;
        if (hi == 0)
            result = v.front();
        else if (hi == n)
            result = v.back();
        else
        {
            const size_t lo = hi - 1;
            const float u = (x - keys[lo]) / (keys[hi] - keys[lo]);
            const float p0 = lo > 0 ? v[lo - 1] : v[lo];
            const float p3 = hi + 1 < n ? v[hi + 1] : v[hi];
            const float p1 = v[lo], p2 = v[hi];
            result = 0.5f * ((2 * p1) + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                             (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
        }
        benchmark::DoNotOptimize(result);
    }
}

// A 100,000-key Vector3 track written by the engine's binary meta stream.
struct FastReadFixture
{
    std::vector<uint8_t> mBytes;
    // Where the stored keys begin (each its time, flag byte and mode, then its value as the last
    // 12 bytes of the key's `mStride`), or -1 when they were not found.
    int64_t mKeysAt = -1;
    size_t mStride = 0;
    int32_t mKeys = 0;

    FastReadFixture()
    {
        StartUpToChore();
        KeyframedValue<Vector3> track;
        const int32_t keys = static_cast<int32_t>(BenchSize(100000));
        for (int32_t i = 0; i < keys; ++i)
        {
            KeyframedValueSample<Vector3>* key = track.mSamples.AddDefault();
            key->mTime = static_cast<float>(i) * 0.01f;
            key->mValue = KeyValue<Vector3>(i);
            key->mTangentMode = eTangentKnot;
        }
        mBytes = WriteObjectStreamBytes<std::vector<uint8_t>>("bench.anm", track);
        mKeys = keys;
        // The stored keys: found by the second and third keys' times, checked for every key.
        if (keys < 3)
            return;
        const auto find = [this](float time, size_t from) {
            uint8_t pattern[4];
            std::memcpy(pattern, &time, 4);
            const auto at =
                std::search(mBytes.begin() + static_cast<ptrdiff_t>(from), mBytes.end(), pattern, pattern + 4);
            return static_cast<size_t>(at - mBytes.begin());
        };
        const size_t second = find(track.mSamples[1].mTime, 0);
        const size_t third = find(track.mSamples[2].mTime, second + 1);
        if (third >= mBytes.size() || third - second < 4 + 1 + 4 + 12 || second < third - second)
            return;
        const size_t stride = third - second;
        const size_t at = second - stride;
        if (at + stride * static_cast<size_t>(keys) > mBytes.size())
            return;
        for (int32_t i = 0; i < keys; ++i)
        {
            const uint8_t* record = &mBytes[at + static_cast<size_t>(i) * stride];
            float time = 0.0f;
            Vector3 value;
            std::memcpy(&time, record, 4);
            std::memcpy(&value, record + stride - 12, 12);
            if (time != track.mSamples[i].mTime || !(value == track.mSamples[i].mValue))
                return;
        }
        mStride = stride;
        mKeysAt = static_cast<int64_t>(at);
    }
};

const FastReadFixture& FastRead()
{
    static const FastReadFixture fixture;
    return fixture;
}

void BM_KeyframedVector3Read_Engine(benchmark::State& state)
{
    std::vector<uint8_t> bytes = FastRead().mBytes;
    for (auto _ : state)
    {
        Ptr<DataStream> source = CreateBufferStream(
            ResourceAddress(Symbol("bench-read.anm"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size());
        MetaStream stream;
        stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams());
        KeyframedValue<Vector3> track;
        benchmark::DoNotOptimize(
            MetaSerializeObject(&stream, &track, GetMetaClassDescription<KeyframedValue<Vector3>>()));
        benchmark::DoNotOptimize(track.mSamples.mpStorage);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// A floor: the bytes copied alone. It leaves out what the read must do with them: make the array of
// keys, split each stored key into its fields (a stored key and a key in memory are laid out differently) and
// derive each key's reciprocal gap to the next.
// bench goal: KeyframedVector3Read Memcpy (floor)
void BM_KeyframedVector3Read_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FastRead().mBytes;
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// The same work as the read, by hand over the stored keys of the same bytes: the array of keys made
// (value-initialised, as the track's array is), each key's fields copied out of its stored record,
// the flag byte and mode decoded and the reciprocal gap to the next key derived. No stream, no
// header, no description looked up: the floor of the direct read.
// bench goal: KeyframedVector3Read BareLoop <= 1.5 (floor)
void BM_KeyframedVector3Read_BareLoop(benchmark::State& state)
{
    const FastReadFixture& fixture = FastRead();
    if (fixture.mKeysAt < 0)
    {
        state.SkipWithError("the stored keys were not found");
        return;
    }
    const std::vector<uint8_t>& bytes = fixture.mBytes;
    const size_t stride = fixture.mStride;
    for (auto _ : state)
    {
        std::vector<KeyframedValueSample<Vector3>> samples(static_cast<size_t>(fixture.mKeys));
        const uint8_t* record = bytes.data() + fixture.mKeysAt;
        KeyframedValueSample<Vector3>* previous = nullptr;
        for (KeyframedValueSample<Vector3>& sample : samples)
        {
            std::memcpy(&sample.mTime, record, 4);
            sample.mbInterpolateToNextKey = record[4] != '0' && record[4] != 0;
            int32_t mode = 0;
            std::memcpy(&mode, record + 5, 4);
            sample.mTangentMode = static_cast<TangentMode>(mode);
            std::memcpy(&sample.mValue, record + stride - 12, 12);
            if (previous != nullptr)
                previous->mRecipTimeToNextSample = KeyframedRecipGap(previous->mTime, sample.mTime);
            previous = &sample;
            record += stride;
        }
        previous->mRecipTimeToNextSample = 1.0f;
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_KeyframedDescriptionGetter_Engine(benchmark::State& state)
{
    StartUpToChore();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetMetaClassDescription<KeyframedValue<float>>());
}

int* FunctionStatic()
{
    static int sValue = 0;
    return &sValue;
}

void BM_KeyframedDescriptionGetter_FunctionStatic(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FunctionStatic());
}
} // namespace

BENCHMARK(BM_KeyframedFloatSequential_Engine);
BENCHMARK(BM_KeyframedFloatSequential_UpperBound);
BENCHMARK(BM_KeyframedFloatRandom_Engine);
BENCHMARK(BM_KeyframedFloatRandom_UpperBound);
BENCHMARK(BM_KeyframedVector3Random_Engine);
BENCHMARK(BM_KeyframedVector3Random_UpperBound);
BENCHMARK(BM_KeyframedVector3Uneven_Engine);
BENCHMARK(BM_KeyframedVector3Uneven_UpperBound);
BENCHMARK(BM_KeyframedFloatSmooth_Engine);
BENCHMARK(BM_KeyframedFloatSmooth_CatmullRom);
BENCHMARK(BM_KeyframedVector3Read_Engine);
BENCHMARK(BM_KeyframedVector3Read_Memcpy);
BENCHMARK(BM_KeyframedVector3Read_BareLoop);
BENCHMARK(BM_KeyframedDescriptionGetter_Engine);
BENCHMARK(BM_KeyframedDescriptionGetter_FunctionStatic);
