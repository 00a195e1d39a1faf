// libFuzzer target of the stored forms of animated values: the first byte of an input picks a value
// type (keyframed tracks of float, Vector3, Quaternion, String, a handle, AnimOrChore, int and
// PhonemeKey, vertex positions, a key array, single values, a vertex sample buffer) and the stream kind (binary or
// JSON); the rest is read as a meta stream holding one value. A value that reads is sampled at times taken from the
// input, at NaN and backward, for its value and its rate. A binary read is written again, read back and written once
// more: the two writings must be equal (but for the lossy packed rotation). With ANIMATED_VALUE_FUZZ_SEEDS=<folder>
// set, seeds are first written there by the engine's writers.

#include "FuzzSupport.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStream_JSON.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
std::unique_ptr<MetaStream> NewStream(bool json)
{
    if (json)
        return std::make_unique<MetaStream_JSON>(MetaStream_JSON::eFormat_Versioned);
    return std::make_unique<MetaStream>();
}

template <class T>
Ptr<DataStream> WriteValue(T& value, bool json)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.anm"), ResourceAddress::eScheme_Memory), nullptr);
    std::unique_ptr<MetaStream> stream = NewStream(json);
    stream->Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(stream.get(), &value, GetMetaClassDescription<T>());
    stream->Close();
    return target;
}

template <class T>
bool ReadValue(const Ptr<DataStream>& source, T& value, bool json)
{
    std::unique_ptr<MetaStream> stream = NewStream(json);
    if (!stream->Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(stream.get(), &value, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

// Times from the input's last bytes, then NaN, the infinities and the same times backward.
std::vector<float> SampleTimes(const uint8_t* data, size_t size)
{
    std::vector<float> times = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::infinity(), 0.0f, -0.0f};
    for (size_t at = size >= 32 ? size - 32 : 0; at + 4 <= size; at += 4)
    {
        float t = 0.0f;
        std::memcpy(&t, data + at, 4);
        times.push_back(t);
    }
    for (size_t i = times.size(); i-- > 0;)
        times.push_back(times[i]);
    return times;
}

template <class T>
void Sample(AnimatedValueInterface<T>& value, const std::vector<float>& times)
{
    for (float time : times)
    {
        for (uint32_t flags : {0u, static_cast<uint32_t>(eAnimValue_Additive)})
        {
            value.mFlags.mFlags = (value.mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_Additive)) | flags;
            AnimatedValueOutput<T> output;
            value.Compute(output, nullptr, time, 0.5f);
            value.ComputeDerivative(output, nullptr, time, 0.5f);
        }
    }
}

template <class C>
void SampleIfValue(C& value, const std::vector<float>& times)
{
    if constexpr (std::is_base_of_v<AnimationValueInterfaceBase, C>)
    {
        using T = typename C::ValueType;
        Sample(static_cast<AnimatedValueInterface<T>&>(value), times);
    }
}

template <class C>
void Check(const Ptr<DataStream>& source, bool json, const std::vector<float>& times)
{
    C value;
    if (!ReadValue(source, value, json))
        return;
    SampleIfValue(value, times);
    // A packed rotation is lossy: reading and packing again need not give the same word.
    if (json || std::is_same_v<C, SingleValue<Quaternion>>)
        return;
    const Ptr<DataStream> first = WriteValue(value, false);
    C again;
    if (!ReadValue(first, again, false) || StreamBytes(WriteValue(again, false)) != StreamBytes(first))
        std::abort();
}

using FloatKeys = DCArray<KeyframedValueSample<float>>;

// One checker per selector (the low 4 bits of the first byte; bit 4 picks JSON).
using Checker = void (*)(const Ptr<DataStream>&, bool, const std::vector<float>&);
const Checker kCheckers[] = {
    &Check<KeyframedValue<float>>,
    &Check<KeyframedValue<Vector3>>,
    &Check<KeyframedValue<Quaternion>>,
    &Check<KeyframedValue<String>>,
    &Check<KeyframedValue<Handle<PropertySet>>>,
    &Check<KeyframedValue<AnimOrChore>>,
    &Check<FloatKeys>,
    &Check<SingleValue<float>>,
    &Check<SingleValue<Vector3>>,
    &Check<SingleValue<String>>,
    &Check<SingleValue<AnimOrChore>>,
    &Check<KeyframedValue<int32_t>>,
    &Check<KeyframedValue<PhonemeKey>>,
    &Check<SingleValue<Quaternion>>,
    &Check<KeyframedValue<QXPositionSample>>,
    &Check<QXNormalSample>,
};
constexpr size_t kCheckerCount = sizeof(kCheckers) / sizeof(kCheckers[0]);

template <class T>
void WriteValueSeed(const char* folder, int& seed, uint8_t selector, T& value)
{
    for (bool json : {false, true})
    {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(selector | (json ? 0x10 : 0))};
        const std::vector<uint8_t> stream = StreamBytes(WriteValue(value, json));
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        WriteSeedBytes(folder, seed++, ".anm", bytes);
    }
}

template <class T>
void FillKeys(KeyframedValue<T>& track, const std::vector<T>& values)
{
    const TangentMode modes[] = {eTangentKnot, eTangentSmooth, eTangentFlat, eTangentStepped, eTangentUnknown};
    for (size_t i = 0; i < values.size(); ++i)
    {
        KeyframedValueSample<T>* key = track.mSamples.AddDefault();
        key->mTime = static_cast<float>(i) * 0.5f;
        key->mValue = values[i];
        key->mTangentMode = modes[i % 5];
    }
    track.mName = Symbol("seed");
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    KeyframedValue<float> floats;
    FillKeys<float>(floats, {0.0f, 10.0f, -3.0f, 7.5f, 1.0f});
    WriteValueSeed(folder, seed, 0, floats);
    KeyframedValue<Vector3> vectors;
    FillKeys<Vector3>(vectors, {Vector3(1, 2, 3), Vector3(-1, 0, 4)});
    WriteValueSeed(folder, seed, 1, vectors);
    KeyframedValue<Quaternion> rotations;
    FillKeys<Quaternion>(rotations,
                         {Quaternion(), Quaternion(0, 0, 0.7071f, 0.7071f), Quaternion(0.5f, 0.5f, 0.5f, 0.5f)});
    WriteValueSeed(folder, seed, 2, rotations);
    KeyframedValue<String> texts;
    FillKeys<String>(texts, {String("one"), String("two")});
    WriteValueSeed(folder, seed, 3, texts);
    KeyframedValue<Handle<PropertySet>> handles;
    FillKeys<Handle<PropertySet>>(handles,
                                  {Handle<PropertySet>::HandleFromName(Symbol("seed.prop")), Handle<PropertySet>()});
    WriteValueSeed(folder, seed, 4, handles);
    KeyframedValue<AnimOrChore> clips;
    AnimOrChore clip;
    clip.SetChore(Handle<Chore>(ResourceAddress(Symbol("seed.chore"))));
    FillKeys<AnimOrChore>(clips, {clip, AnimOrChore()});
    WriteValueSeed(folder, seed, 5, clips);
    WriteValueSeed(folder, seed, 6, floats.mSamples);
    SingleValue<float> single(2.5f);
    WriteValueSeed(folder, seed, 7, single);
    SingleValue<Vector3> singleVector(Vector3(1, 2, 3));
    WriteValueSeed(folder, seed, 8, singleVector);
    SingleValue<String> singleText(String("text"));
    WriteValueSeed(folder, seed, 9, singleText);
    SingleValue<AnimOrChore> singleClip(clip);
    WriteValueSeed(folder, seed, 10, singleClip);
    KeyframedValue<int32_t> integers;
    FillKeys<int32_t>(integers, {INT32_MIN, 0, INT32_MAX});
    WriteValueSeed(folder, seed, 11, integers);
    KeyframedValue<PhonemeKey> phonemes;
    PhonemeKey open;
    open.mPhoneme = Symbol("AA");
    open.mHoldTime = 0.25f;
    FillKeys<PhonemeKey>(phonemes, {open, PhonemeKey()});
    WriteValueSeed(folder, seed, 12, phonemes);
    SingleValue<Quaternion> singleRotation(Quaternion(0, 0, 0.6f, 0.8f));
    WriteValueSeed(folder, seed, 13, singleRotation);
    const Vector3 vertices[] = {Vector3(1, 2, 3), Vector3(-4, 0.5f, 8)};
    QXPositionSample positions;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::Create(positions.mpData);
    data->Resize(2);
    for (int32_t i = 0; i < 2; ++i)
        data->SetSample(i, &vertices[i]);
    KeyframedValue<QXPositionSample> vertexTrack;
    FillKeys<QXPositionSample>(vertexTrack, {positions, QXPositionSample(), positions});
    WriteValueSeed(folder, seed, 14, vertexTrack);
    QXNormalSample normals;
    normals.Share(positions);
    WriteValueSeed(folder, seed, 15, normals);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("ANIMATED_VALUE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.anm"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data + 1), size - 1);
    kCheckers[(data[0] & 0xF) % kCheckerCount](source, (data[0] & 0x10) != 0, SampleTimes(data + 1, size - 1));
    return 0;
}
