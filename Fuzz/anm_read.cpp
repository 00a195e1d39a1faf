// libFuzzer target of whole animation files ("anm"): the input is read as a binary meta stream into
// an Animation, with every animated value family, packed track and constant value registered. A
// file that loads has each value sampled (value and rate) at 0, the middle, the end and the middle
// again, additive and not. With ANM_READ_FUZZ_SEEDS=<folder> set, seeds written by the tests'
// animation writer go there first.

#include "../Tests/support/AnimFixtureWriter.h"
#include "FuzzSupport.h"
#include "animation/AnimationStartUp.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/SingleQuaternionValue.h"
#include "animation/SingleVector3Value.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/CompressedVertexPositionKeys.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdlib>
#include <vector>

namespace
{
// Samples one value whose value type is T; false when it is of another type.
template <class T>
bool SampleAs(AnimationValueInterfaceBase& value, float length)
{
    if (value.GetValueClassDescription() != GetMetaClassDescription<T>())
        return false;
    const uint32_t flags = value.mFlags.mFlags;
    for (uint32_t additive : {0u, static_cast<uint32_t>(eAnimValue_Additive)})
    {
        value.mFlags.mFlags = (flags & ~static_cast<uint32_t>(eAnimValue_Additive)) | additive;
        for (float time : {0.0f, length * 0.5f, length, length * 0.5f})
        {
            const float contribution = 0.75f;
            ComputedValue<T> output;
            value.ComputeValue(&output, nullptr, time, &contribution);
            ComputedValue<T> rate;
            value.ComputeDerivativeValue(&rate, nullptr, time, &contribution);
        }
    }
    value.mFlags.mFlags = flags;
    return true;
}

void SampleValue(AnimationValueInterfaceBase& value, float length)
{
#define ANM_READ_SAMPLE_TYPE(T) SampleAs<T>(value, length) ||
    (void)(ANIMATED_VALUE_INSTANTIATION_TYPES(ANM_READ_SAMPLE_TYPE) false);
#undef ANM_READ_SAMPLE_TYPE
}

std::vector<uint8_t> WrittenFixture(AnimFixtureWriter& writer)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("seed.anm"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    RequireFuzzSetUp(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()), "seed stream");
    RequireFuzzSetUp(writer.Write(stream), "seed animation");
    stream.Close();
    return StreamBytes(target);
}

template <class T>
void AddTrack(AnimFixtureWriter& writer, KeyframedValue<T>& track, const char* name, std::vector<T> values)
{
    float time = 0.0f;
    for (const T& value : values)
    {
        track.AddSample(time, value, eTangentKnot);
        time += 0.5f;
    }
    writer.AddValue(track, Symbol(name));
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    {
        // The sample game's wave: one float track.
        KeyframedValue<float> wave;
        AnimFixtureWriter writer(0.5f);
        AddTrack<float>(writer, wave, "e2e value", {0.0f, 1.0f});
        WriteSeedBytes(folder, seed++, ".anm", WrittenFixture(writer));
    }
    {
        // One of each keyframed family with arithmetic of its own, constants and a packed track.
        KeyframedValue<Vector3> move;
        KeyframedValue<Quaternion> turn;
        KeyframedValue<Transform> bone;
        KeyframedValue<LocationInfo> place;
        KeyframedValue<CompressedPathInfoKey> focus;
        KeyframedValue<String> text;
        SingleVector3Value still;
        still.mValue = Vector3(1, 2, 3);
        SingleQuaternionValue steady;
        AnimFixtureWriter writer(2.0f);
        AddTrack<Vector3>(writer, move, "move", {Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-1, 0, 5)});
        AddTrack<Quaternion>(writer, turn, "turn", {Quaternion(), Quaternion(0, 0.70710677f, 0, 0.70710677f)});
        AddTrack<Transform>(writer, bone, "bone", {Transform(), Transform(Quaternion(), Vector3(4, 0, 0))});
        LocationInfo there;
        there.mAttachmentAgent = "nobody";
        AddTrack<LocationInfo>(writer, place, "place", {LocationInfo(), there});
        AddTrack<CompressedPathInfoKey>(writer, focus, "focus", {{}, {}});
        AddTrack<String>(writer, text, "text", {String("a"), String("b")});
        writer.AddValue(still, Symbol("still")).AddValue(steady, Symbol("steady"));
        // A packed vector track: its value stream (7 bytes) and time stream (3 bytes) come from the
        // key buffer.
        writer.AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(),
                          {0x07, 0x03, 0xC0, 0x00, 0xA8, 0x04, 0xFF, 0x07, 0x03, 0x09, 0xB4, 0x74}, {7, 3},
                          Symbol("packed"));
        WriteSeedBytes(folder, seed++, ".anm", WrittenFixture(writer));
    }
    {
        // A packed vertex track whose streams are empty and a key buffer size that is too small.
        AnimFixtureWriter writer(1.0f);
        writer.AddPayload(GetMetaClassDescription<CompressedVertexPositionKeys>(), {0, 0, 1, 0, 1, 0, 0}, {0},
                          Symbol("vertices"));
        writer.KeyBufferSize(2);
        WriteSeedBytes(folder, seed++, ".anm", WrittenFixture(writer));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToAnimation);
    if (const char* folder = std::getenv("ANM_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.anm"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return 0;
    Animation animation;
    if (MetaSerializeObject(&stream, &animation, GetMetaClassDescription<Animation>()) != eMetaOp_Succeed)
        return 0;
    const float length = animation.mLength;
    for (int32_t i = 0; i < animation.mValues.GetSize(); ++i)
    {
        if (AnimationValueInterfaceBase* value = animation.mValues[i].Get())
            SampleValue(*value, length);
    }
    return 0;
}
