// Animation files read through their value block: values built in one block, packed tracks in the
// key buffer, flag words and names, and damaged blocks that must fail cheaply.

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "PackedTrackSupport.h"
#include "animation/Animation.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "support/AnimFixtureWriter.h"
#include "support/ConsoleCapture.h"

namespace
{

// A packed vector track: its value stream (7 bytes) and time stream (3 bytes) are carved from the
// key buffer. x is 1.5 at 0.5 s.
const Bytes kBlockVectorPayload = {0x07, 0x03, 0xC0, 0x00, 0xA8, 0x04, 0xFF, 0x07, 0x03, 0x09, 0xB4, 0x74};

Bytes WriteFixture(AnimFixtureWriter& writer)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_TRUE(writer.Write(stream));
    stream.Close();
    return StreamBytes(target);
}

// The members of an empty animation, then a value block made by `body`.
template <class Body>
Bytes WriteHandMadeBlock(Body body)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream stream;
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    AnimFixtureWriter writer;
    EXPECT_TRUE(writer.WriteMembers(stream));
    stream.BeginBlock();
    body(stream);
    stream.EndBlock();
    stream.Close();
    return StreamBytes(target);
}

struct LoadResult
{
    int32_t mResult = -1;
    uint32_t mStreamFlags = 0;
};

LoadResult LoadAnimation(const Bytes& bytes, Animation& animation)
{
    ByteSource source(bytes);
    MetaStream stream;
    LoadResult load;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return load;
    load.mResult = MetaSerializeObject(&stream, &animation, GetMetaClassDescription<Animation>());
    load.mStreamFlags = stream.GetStreamFlags();
    return load;
}

bool LiesInBlock(const Animation& animation, const void* value)
{
    const auto* at = static_cast<const uint8_t*>(value);
    return at >= animation.GetValueBlock() && at < animation.GetValueBlock() + animation.GetValueBlockSize();
}

TEST(AnimationValueBlockTest, ValuesAreBuiltInOneBlockByTypeRecord)
{
    KeyframedValue<float> rise;
    FillTrack<float>(rise, {{0.0f, 0.0f, eTangentKnot}, {1.0f, 4.0f, eTangentKnot}});
    KeyframedValue<float> fall;
    FillTrack<float>(fall, {{0.0f, 8.0f, eTangentKnot}, {2.0f, 0.0f, eTangentKnot}});
    AnimFixtureWriter writer(2.0f);
    writer.AddValue(rise, Symbol("rise"))
        .AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(), kBlockVectorPayload, {7, 3}, Symbol("move"))
        .AddValue(fall, Symbol("fall"), AnimFixtureWriter::kCurrentValueFlags | eAnimValue_Additive)
        .AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(), kBlockVectorPayload, {7, 3}, Symbol("again"));
    // Keyframed values come first (their record was first); each packed track starts on a 32-byte
    // boundary and takes its two streams rounded to 4.
    EXPECT_EQ(writer.NeededKeyBufferSize(), 32 + 8 + 4);

    Animation animation;
    EXPECT_EQ(LoadAnimation(WriteFixture(writer), animation).mResult, eMetaOp_Succeed);
    EXPECT_EQ(animation.mVersion, 5);
    EXPECT_EQ(animation.mLength, 2.0f);
    ASSERT_EQ(animation.mValues.GetSize(), 4);
    const Symbol names[] = {Symbol("rise"), Symbol("fall"), Symbol("move"), Symbol("again")};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(animation.mValues[i]->mName, names[i]) << i;
        EXPECT_TRUE(LiesInBlock(animation, animation.mValues[i].Get())) << i;
    }
    EXPECT_NE(animation.GetKeyBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(animation.GetValueBlock()) % 32, 0u);
    EXPECT_EQ(animation.mValues[1]->mFlags.mFlags, AnimFixtureWriter::kCurrentValueFlags | eAnimValue_Additive);
    EXPECT_TRUE(animation.HasAdditiveValues());

    auto* loadedRise = static_cast<KeyframedValue<float>*>(animation.mValues[0].Get());
    EXPECT_EQ(SampleTrack(*loadedRise, 0.5f).mValue, 2.0f);
    auto* loadedFall = static_cast<KeyframedValue<float>*>(animation.mValues[1].Get());
    EXPECT_EQ(loadedFall->GetNumKeys(), 2);
    float contribution = 1.0f;
    ComputedValue<Vector3> moved;
    for (int32_t i = 2; i < 4; ++i)
    {
        animation.mValues[i]->ComputeValue(&moved, nullptr, 0.5f, &contribution);
        EXPECT_FLOAT_EQ(moved.mValue.x, 1.5f) << i;
    }

    // Reading into the same animation again replaces the values of the first read.
    EXPECT_EQ(LoadAnimation(WriteFixture(writer), animation).mResult, eMetaOp_Succeed);
    ASSERT_EQ(animation.mValues.GetSize(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(LiesInBlock(animation, animation.mValues[i].Get())) << i;
    EXPECT_EQ(animation.mLength, 2.0f);
}

TEST(AnimationValueBlockTest, AnEmptyTypedBlockAllocatesNothing)
{
    const Bytes bytes = WriteHandMadeBlock([](MetaStream& s) {
        int32_t zero = 0;
        s.SerializeInt32(&zero); // values
        s.SerializeInt32(&zero); // key buffer
        s.SerializeInt32(&zero); // types
        uint16_t namesAbsent = 0;
        s.SerializeUInt16(&namesAbsent);
    });
    Animation animation;
    EXPECT_EQ(LoadAnimation(bytes, animation).mResult, eMetaOp_Succeed);
    EXPECT_EQ(animation.mValues.GetSize(), 0);
    EXPECT_EQ(animation.GetValueBlock(), nullptr);
    EXPECT_EQ(animation.GetKeyBuffer(), nullptr);
}

TEST(AnimationValueBlockTest, WritingStoresVersionFiveAndTheValuesInOrder)
{
    Animation written;
    written.mVersion = 2;
    written.mLength = 3.0f;
    auto* rise = new KeyframedValue<float>();
    FillTrack<float>(*rise, {{0.0f, 0.0f, eTangentKnot}, {2.0f, 4.0f, eTangentKnot}});
    rise->mName = Symbol("rise");
    rise->mFlags.mFlags = AnimFixtureWriter::kCurrentValueFlags | (7u << kAnimValueKindShift);
    auto* held = new SingleValue<float>(1.0f);
    held->mName = Symbol("held");
    held->mFlags.mFlags = AnimFixtureWriter::kCurrentValueFlags | eAnimValue_Additive;
    // A packed track only a read can build: it is left out, with one line.
    auto* packed = new CompressedVector3Keys2();
    packed->mName = Symbol("packed");
    auto* fall = new KeyframedValue<float>();
    FillTrack<float>(*fall, {{0.0f, 8.0f, eTangentKnot}, {1.0f, 0.0f, eTangentKnot}});
    fall->mName = Symbol("fall");
    fall->mFlags.mFlags = AnimFixtureWriter::kCurrentValueFlags;
    // Not owned by the animation that writes it; a file's values belong to whoever reads them.
    KeyframedValue<float> borrowed;
    borrowed.mName = Symbol("borrowed");
    borrowed.mFlags.mFlags = AnimFixtureWriter::kCurrentValueFlags | eAnimValue_NotOwned;
    for (AnimationValueInterfaceBase* value :
         std::initializer_list<AnimationValueInterfaceBase*>{rise, held, packed, fall, &borrowed})
        written.mValues.Push(Ptr<AnimationValueInterfaceBase>(value));

    int32_t result = 0;
    Bytes bytes;
    {
        ConsoleCapture console;
        bytes = WriteObject(written, &result);
        EXPECT_EQ(console.TextsOf("Animation").size(), 1u);
    }
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(written.mVersion, 5);

    Animation read;
    EXPECT_EQ(LoadAnimation(bytes, read).mResult, eMetaOp_Succeed);
    EXPECT_EQ(read.mVersion, 5);
    EXPECT_EQ(read.mLength, 3.0f);
    // Runs of one class keep the order: float track, single value, float track, float track.
    ASSERT_EQ(read.mValues.GetSize(), 4);
    const Symbol names[] = {Symbol("rise"), Symbol("held"), Symbol("fall"), Symbol("borrowed")};
    const uint32_t flags[] = {rise->mFlags.mFlags, held->mFlags.mFlags, fall->mFlags.mFlags,
                              AnimFixtureWriter::kCurrentValueFlags};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(read.mValues[i]->mName, names[i]) << i;
        EXPECT_EQ(read.mValues[i]->mFlags.mFlags, flags[i]) << i;
        EXPECT_TRUE(LiesInBlock(read, read.mValues[i].Get())) << i;
    }
    EXPECT_EQ(read.GetKeyBuffer(), nullptr);
    EXPECT_EQ(SampleTrack(*static_cast<KeyframedValue<float>*>(read.mValues[0].Get()), 1.0f).mValue, 2.0f);
    EXPECT_EQ(SampleTrack(*static_cast<SingleValue<float>*>(read.mValues[1].Get()), 0.0f).mAdditiveValue, 1.0f);
    EXPECT_EQ(SampleTrack(*static_cast<KeyframedValue<float>*>(read.mValues[2].Get()), 0.5f).mValue, 4.0f);
    EXPECT_EQ(static_cast<KeyframedValue<float>*>(read.mValues[3].Get())->GetNumKeys(), 0);
    EXPECT_EQ(WriteObject(read), bytes);

    // An animation without values stores only the count; such a block reads as an animation without
    // values whatever the count says.
    Animation empty;
    EXPECT_EQ(WriteObject(empty), WriteHandMadeBlock([](MetaStream& s) {
                  int32_t count = 0;
                  s.SerializeInt32(&count);
              }));
    const Bytes countOnly = WriteHandMadeBlock([](MetaStream& s) {
        int32_t count = 1;
        s.SerializeInt32(&count);
    });
    Animation old;
    EXPECT_EQ(LoadAnimation(countOnly, old).mResult, eMetaOp_Succeed);
    EXPECT_EQ(old.mValues.GetSize(), 0);
}

TEST(AnimationValueBlockTest, FlagWordsWithoutAFormAreUpgradedAndNamesMayBeAbsent)
{
    const uint32_t kindThree = 3u << kAnimValueKindShift;
    const struct
    {
        const char* name;
        uint32_t stored;
        uint32_t loaded;
        bool upgraded;
    } cases[] = {
        {"no form", kindThree, kindThree | 0x80000, true},
        {"current form", kindThree | 0x100000, kindThree | 0x100000, false},
        {"already upgraded", kindThree | 0x80000, kindThree | 0x80000, false},
        // A file's values always belong to the animation that read them.
        {"stored as not owned", kindThree | 0x100000 | eAnimValue_NotOwned, kindThree | 0x100000, false},
    };
    for (const auto& c : cases)
    {
        SingleValue<float> value(2.0f);
        AnimFixtureWriter writer;
        writer.AddValue(value, Symbol("flagged"), c.stored);
        Animation animation;
        const LoadResult load = LoadAnimation(WriteFixture(writer), animation);
        EXPECT_EQ(load.mResult, eMetaOp_Succeed) << c.name;
        ASSERT_EQ(animation.mValues.GetSize(), 1) << c.name;
        EXPECT_EQ(animation.mValues[0]->mFlags.mFlags, c.loaded) << c.name;
        EXPECT_EQ((load.mStreamFlags & eMetaStreamFlag_Converted) != 0, c.upgraded) << c.name;
        EXPECT_TRUE(animation.HasValueOfKind(3)) << c.name;
    }

    // namesAbsent set: each value keeps the name its payload gave it.
    KeyframedValue<float> named;
    named.mName = Symbol("from payload");
    AnimFixtureWriter writer;
    writer.AddValue(named, Symbol("from list")).NamesAbsent();
    Animation animation;
    EXPECT_EQ(LoadAnimation(WriteFixture(writer), animation).mResult, eMetaOp_Succeed);
    ASSERT_EQ(animation.mValues.GetSize(), 1);
    EXPECT_EQ(animation.mValues[0]->mName, Symbol("from payload"));
}

TEST(AnimationValueBlockTest, DamagedBlocksFailBeforeBuildingValues)
{
    const Symbol floatTrack = GetMetaClassDescription<KeyframedValue<float>>()->GetNameSymbol();
    const struct
    {
        const char* name;
        int32_t values;
        int32_t keyBuffer;
        int32_t types;
        Symbol typeName;
        uint16_t count;
    } cases[] = {
        {"type count beyond the block", 1, 0, 0x7FFFFFFF, floatTrack, 1},
        {"value count beyond the block", 0x7FFFFFFF, 0, 1, floatTrack, 1},
        {"key buffer beyond the block", 1, 0x7FFFFFFF, 1, floatTrack, 1},
        {"negative value count", -1, 0, 1, floatTrack, 1},
        {"unknown class", 1, 0, 1, Symbol("NoSuchValueClass"), 1},
        {"records hold more values than the count", 1, 0, 1, floatTrack, 3},
        {"records hold fewer values than the count", 2, 0, 1, floatTrack, 1},
    };
    for (const auto& c : cases)
    {
        // 100 bytes of block in all.
        const Bytes bytes = WriteHandMadeBlock([&c](MetaStream& s) {
            int32_t values = c.values, keyBuffer = c.keyBuffer, types = c.types;
            Symbol typeName = c.typeName;
            uint16_t count = c.count, version = 0;
            s.SerializeInt32(&values);
            s.SerializeInt32(&keyBuffer);
            s.SerializeInt32(&types);
            s.SerializeSymbol(&typeName);
            s.SerializeUInt16(&count);
            s.SerializeUInt16(&version);
            uint8_t filler[100 - 4 - 12 - 12] = {};
            s.SerializeBytes(filler, sizeof(filler));
        });
        Animation animation;
        EXPECT_EQ(LoadAnimation(bytes, animation).mResult, eMetaOp_Fail) << c.name;
        EXPECT_EQ(animation.mValues.GetSize(), 0) << c.name;
        EXPECT_EQ(animation.GetValueBlock(), nullptr) << c.name;
        EXPECT_EQ(animation.GetKeyBuffer(), nullptr) << c.name;
    }
}

TEST(AnimationValueBlockTest, AValueLargerThanTheKeyBufferFailsAndIsReleased)
{
    ByteWriter payload;
    payload.Append(CountedStream(Bytes(200, 0x11))).Append(CountedStream(WholeSecondTimes(2)));
    // What the value takes from a key buffer with room for it.
    PackedLoad probe(payload.mBytes);
    CompressedVector3Keys2 probed;
    ASSERT_EQ(probed.SerializeInAnimation(probe.mContext, 0), eMetaOp_Succeed);
    const int64_t needed = probe.mContext.mKeyBufferUsed;
    ASSERT_GT(needed, 200);

    AnimFixtureWriter writer;
    writer.AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(), payload.mBytes, {needed}, Symbol("big"))
        .KeyBufferSize(32);
    Animation animation;
    EXPECT_EQ(LoadAnimation(WriteFixture(writer), animation).mResult, eMetaOp_Fail);
    // The value that failed stays listed and goes with the animation.
    EXPECT_EQ(animation.mValues.GetSize(), 1);

    AnimFixtureWriter roomy;
    roomy.AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(), payload.mBytes, {needed}, Symbol("big"));
    EXPECT_EQ(roomy.NeededKeyBufferSize(), needed);
    Animation fits;
    EXPECT_EQ(LoadAnimation(WriteFixture(roomy), fits).mResult, eMetaOp_Succeed);
}

TEST(AnimationValueBlockTest, ValuesReadBeforeAFailureStillBelongToTheAnimation)
{
    // The keyframed value's own payload claims it is not owned; the packed value after it fails.
    KeyframedValue<float> claimed;
    FillTrack<float>(claimed, {{0.0f, 0.0f, eTangentKnot}, {1.0f, 4.0f, eTangentKnot}});
    claimed.mFlags.Set(eAnimValue_NotOwned);
    ByteWriter payload;
    payload.Append(CountedStream(Bytes(200, 0x11))).Append(CountedStream(WholeSecondTimes(2)));
    AnimFixtureWriter writer;
    writer.AddValue(claimed, Symbol("claimed"))
        .AddPayload(GetMetaClassDescription<CompressedVector3Keys2>(), payload.mBytes, {232}, Symbol("big"))
        .KeyBufferSize(64);
    Animation animation;
    EXPECT_EQ(LoadAnimation(WriteFixture(writer), animation).mResult, eMetaOp_Fail);
    ASSERT_EQ(animation.mValues.GetSize(), 2);
    EXPECT_FALSE(animation.mValues[0]->mFlags.Test(eAnimValue_NotOwned));
}

} // namespace
