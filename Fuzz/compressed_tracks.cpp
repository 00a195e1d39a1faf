// libFuzzer target of the packed tracks' stored forms: the first byte picks a track class (packed
// key tracks of several value types; packed vector, rotation, transform and phoneme tracks; packed
// vertex frames of positions or normals); the rest is the bytes a value reads from an animation,
// read through a binary meta stream with a 4 KiB key buffer. Every array must stay inside the key
// buffer. A track that loads is sampled forward, backward, at NaN and past its ends, additive and
// not, and phoneme tracks list their keys. With COMPRESSED_TRACK_FUZZ_SEEDS=<folder> set, seeds of
// each class are written there first.

#include "FuzzSupport.h"
#include "animation/AnimationStartUp.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/compressed/CompressedPhonemeKeys.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/PackedVertexKeys.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr int64_t kKeyBufferBytes = 4096;

// A version 6 binary meta stream whose default section is `bytes`.
std::vector<uint8_t> WrapInStream(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> stream = {'6', 'V', 'S', 'M'};
    auto word = [&stream](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            stream.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(static_cast<uint32_t>(size));
    word(0);
    word(0);
    word(0);
    stream.insert(stream.end(), data, data + size);
    return stream;
}

const float kTimes[] = {0.0f,
                        0.5f,
                        1.0f,
                        2.5f,
                        1e6f,
                        0.25f,
                        -1.0f,
                        std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(),
                        3.0f,
                        0.0f};

template <class T>
void SampleTrack(AnimationValueInterfaceBase& track)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(eAnimValue_Additive)})
    {
        track.mFlags.mFlags = flags;
        for (float time : kTimes)
        {
            ComputedValue<T> output;
            const float contribution = 0.5f;
            track.ComputeValue(&output, nullptr, time, &contribution);
        }
    }
}

// Reads one track of class C from the stream with a fresh key buffer; the track keys and loads.
template <class C, class T>
void Check(MetaStream& stream, uint8_t* keyBuffer)
{
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    context.mpKeyBuffer = keyBuffer;
    context.mKeyBufferSize = kKeyBufferBytes;
    C track;
    int32_t result = 0;
    if constexpr (std::is_base_of_v<AnimatedValueInterface<T>, C>)
        result = track.SerializeKeys(context);
    else
        result = track.SerializeInAnimation(context, 0);
    if (context.mKeyBufferUsed < 0 || context.mKeyBufferUsed > kKeyBufferBytes)
        std::abort();
    if (result <= 0 && !std::is_base_of_v<AnimatedValueInterface<T>, C>)
        return;
    SampleTrack<T>(track);
    if constexpr (std::is_same_v<C, CompressedPhonemeKeys>)
    {
        const uint32_t n = track.GetKeyCount();
        std::vector<float> times(n);
        std::vector<int32_t> modes(n);
        std::vector<PhonemeKey> keys(n);
        for (PhonemeKey& key : keys)
            key.~PhonemeKey();
        if (track.GetSampleValues(times.data(), modes.data(), keys.data()) != static_cast<int32_t>(n))
            std::abort();
        SampleTrack<T>(track);
    }
}

// Packed vertex frames: every sample fills exactly the track's vertices.
template <PackedVertexKeys::Kind kKind>
void CheckVertices(MetaStream& stream, uint8_t* keyBuffer)
{
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    context.mpKeyBuffer = keyBuffer;
    context.mKeyBufferSize = kKeyBufferBytes;
    PackedVertexKeys track(kKind);
    if (!track.Load(context))
        return;
    std::vector<float> vertices(static_cast<size_t>(track.GetVertexCount()) * PackedVertexKeys::kFloatsPerVertex);
    for (float time : kTimes)
        track.Sample(time, vertices.data());
}

using Checker = void (*)(MetaStream&, uint8_t*);
const Checker kCheckers[] = {
    &Check<CompressedKeys<float>, float>,
    &Check<CompressedKeys<Vector3>, Vector3>,
    &Check<CompressedKeys<Quaternion>, Quaternion>,
    &Check<CompressedKeys<String>, String>,
    &Check<CompressedKeys<bool>, bool>,
    &Check<CompressedKeys<int32_t>, int32_t>,
    &Check<CompressedKeys<PhonemeKey>, PhonemeKey>,
    &Check<CompressedKeys<Handle<PropertySet>>, Handle<PropertySet>>,
    &Check<CompressedVector3Keys2, Vector3>,
    &Check<CompressedQuaternionKeys2, Quaternion>,
    &Check<CompressedTransformKeys, Transform>,
    &Check<CompressedPhonemeKeys, PhonemeKey>,
    &CheckVertices<PackedVertexKeys::Kind::ePositions>,
    &CheckVertices<PackedVertexKeys::Kind::eNormals>,
};
constexpr size_t kCheckerCount = sizeof(kCheckers) / sizeof(kCheckers[0]);

void WriteSeeds(const char* folder)
{
    int seed = 0;
    // A float track of two knot keys.
    WriteSeedBytes(folder, seed++, ".bin", {0,    0x02, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3F, 0x05});
    // A vector track of three keys, absolute and delta.
    const std::vector<uint8_t> vectors = {0x07, 0x03, 0xC0, 0x00, 0xA8, 0x04, 0xFF, 0x07, 0x03, 0x09, 0xB4, 0x74};
    for (uint8_t selector : {8, 9, 10})
    {
        std::vector<uint8_t> bytes = {selector};
        bytes.insert(bytes.end(), vectors.begin(), vectors.end());
        WriteSeedBytes(folder, seed++, ".bin", bytes);
        bytes[6] = 0x24;
        WriteSeedBytes(folder, seed++, ".bin", bytes);
    }
    // A phoneme track of two keys.
    WriteSeedBytes(
        folder, seed++, ".bin",
        {11, 0x0B, 0x02, 0x80, 0xB6, 0xF9, 0x92, 0x90, 0x00, 0x00, 0x80, 0x3F, 0x12, 0x03, 0x09, 0xB4, 0x74});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToAnimation);
    if (const char* folder = std::getenv("COMPRESSED_TRACK_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> bytes = WrapInStream(data + 1, size - 1);
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.anm"), ResourceAddress::eScheme_Memory),
                                                bytes.data(), bytes.size());
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return 0;
    // The key buffer sits at the end of its allocation, so a carve past it is caught.
    std::vector<uint8_t> keyBuffer(kKeyBufferBytes);
    kCheckers[data[0] % kCheckerCount](stream, keyBuffer.data());
    return 0;
}
