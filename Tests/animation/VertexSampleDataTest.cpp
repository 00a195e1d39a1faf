// Shared vertex sample buffers: counting, copy-on-write, resizing, the arithmetic the mixers use,
// and the stored form of the buffer and of the two sample kinds.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "VertexSampleSupport.h"
#include "animation/QXVertexBufferSample.h"
#include "meta/MetaOperations.h"

namespace
{

TEST(VertexSampleDataTest, CreateMakesAnEmptyHeapBufferHeldOnce)
{
    Ptr<QXVertexSampleDataBase> pointer;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::Create(pointer);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(pointer.Get(), data);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->mNumVerts, 0);
    EXPECT_EQ(data->mVertSize, 12);
    EXPECT_EQ(data->mpSamples, nullptr);
    EXPECT_EQ(data->mpAllocator, QXVertexSampleDataBase::GetHeapAllocator());
    EXPECT_EQ(QXVertexSampleDataBase::Create(pointer), data) << "a pointer that holds a buffer keeps it";
}

TEST(VertexSampleDataTest, MakeUniqueCopiesOnlyASharedBuffer)
{
    Ptr<QXVertexSampleDataBase> first = MakeSamples({Vector3(1, 2, 3), Vector3(4, 5, 6)});
    QXVertexSampleDataBase* original = first.Get();
    EXPECT_EQ(QXVertexSampleDataBase::MakeUniquePosition(first), original) << "held once: no copy";

    Ptr<QXVertexSampleDataBase> second = first;
    EXPECT_EQ(original->GetRefCount(), 2);
    QXVertexSampleDataBase* copy = QXVertexSampleDataBase::MakeUniqueNormal(second);
    ASSERT_NE(copy, original);
    EXPECT_EQ(second.Get(), copy);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(original->GetRefCount(), 1) << "the shared buffer lost the reference";
    EXPECT_TRUE(copy->Equals(*original));
    copy->GetPosition(0)[0] = 100.0f;
    ExpectSamples(original, {Vector3(1, 2, 3), Vector3(4, 5, 6)});

    QXFastTempAllocator temp;
    Ptr<QXVertexSampleDataBase> empty;
    QXVertexSampleDataBase* made = QXVertexSampleDataBase::MakeUnique(empty, &temp);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mpAllocator, &temp);
    EXPECT_EQ(made->mNumVerts, 0);
}

TEST(VertexSampleDataTest, ResizeKeepsLeadingSamplesAndZeroesNewOnes)
{
    Ptr<QXVertexSampleDataBase> pointer = MakeSamples({Vector3(1, 2, 3), Vector3(4, 5, 6)});
    QXVertexSampleDataBase* data = pointer.Get();
    uint8_t* storage = data->mpSamples;
    EXPECT_TRUE(data->Resize(2));
    EXPECT_EQ(data->mpSamples, storage) << "the current count does not reallocate";
    EXPECT_TRUE(data->Resize(4));
    ExpectSamples(data, {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(0, 0, 0), Vector3(0, 0, 0)});
    EXPECT_TRUE(data->Resize(1));
    ExpectSamples(data, {Vector3(1, 2, 3)});
    EXPECT_FALSE(data->Resize(-1));
    ExpectSamples(data, {Vector3(1, 2, 3)});
    EXPECT_TRUE(data->Resize(0));
    EXPECT_EQ(data->mpSamples, nullptr);
}

TEST(VertexSampleDataTest, ArithmeticGrowsToTheSourceAndLeavesSamplesBeyondIt)
{
    const Vector3 a(1, 2, 3);
    const Vector3 b(-4, 8, 0.5f);
    const Vector3 c(10, 20, 30);
    const float w = 0.25f;
    auto addScaled = [](QXVertexSampleDataBase& d, const QXVertexSampleDataBase& s, float f) {
        return d.AddScaled(s, f);
    };
    auto lerp = [](QXVertexSampleDataBase& d, const QXVertexSampleDataBase& s, float f) { return d.Lerp(s, f); };
    auto add = [](QXVertexSampleDataBase& d, const QXVertexSampleDataBase& s, float) { return d.Add(s); };
    auto subtract = [](QXVertexSampleDataBase& d, const QXVertexSampleDataBase& s, float) { return d.Subtract(s); };
    struct Row
    {
        const char* mpName;
        bool (*mpRun)(QXVertexSampleDataBase&, const QXVertexSampleDataBase&, float);
        float (*mpExpect)(float, float, float);
    };
    const Row rows[] = {
        {"AddScaled", addScaled, [](float v, float s, float f) { return v + f * s; }},
        {"Lerp", lerp, [](float v, float s, float f) { return v + (s - v) * f; }},
        {"Add", add, [](float v, float s, float) { return v + s; }},
        {"Subtract", subtract, [](float v, float s, float) { return v - s; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        // A one-sample buffer with a two-sample source grows; a three-sample one keeps its third.
        Ptr<QXVertexSampleDataBase> shorter = MakeSamples({a});
        Ptr<QXVertexSampleDataBase> longer = MakeSamples({a, a, c});
        Ptr<QXVertexSampleDataBase> source = MakeSamples({b, b});
        EXPECT_TRUE(row.mpRun(*shorter, *source, w));
        EXPECT_TRUE(row.mpRun(*longer, *source, w));
        auto expect = [&](const Vector3& v, const Vector3& s) {
            return Vector3(row.mpExpect(v.x, s.x, w), row.mpExpect(v.y, s.y, w), row.mpExpect(v.z, s.z, w));
        };
        ExpectSamples(shorter.Get(), {expect(a, b), expect(Vector3(0, 0, 0), b)});
        ExpectSamples(longer.Get(), {expect(a, b), expect(a, b), c});
        Ptr<QXVertexSampleDataBase> empty;
        EXPECT_TRUE(row.mpRun(*longer, *QXVertexSampleDataBase::Create(empty), w));
        ExpectSamples(longer.Get(), {expect(a, b), expect(a, b), c});
    }
}

TEST(VertexSampleDataTest, NormalizeNormalsScalesToUnitLengthButKeepsNearZero)
{
    Ptr<QXVertexSampleDataBase> pointer =
        MakeSamples({Vector3(3, 0, 4), Vector3(0, 0, 0), Vector3(1e-11f, 0, 0), Vector3(0, -2, 0)});
    pointer->NormalizeNormals();
    ExpectSamples(pointer.Get(), {Vector3(0.6f, 0, 0.8f), Vector3(0, 0, 0), Vector3(1e-11f, 0, 0), Vector3(0, -1, 0)});
}

TEST(VertexSampleDataTest, EqualityComparesCountSizeAndBytes)
{
    Ptr<QXVertexSampleDataBase> a = MakeSamples({Vector3(1, 2, 3)});
    Ptr<QXVertexSampleDataBase> b = MakeSamples({Vector3(1, 2, 3)});
    Ptr<QXVertexSampleDataBase> c = MakeSamples({Vector3(1, 2, 4)});
    Ptr<QXVertexSampleDataBase> d = MakeSamples({Vector3(1, 2, 3), Vector3(1, 2, 3)});
    EXPECT_TRUE(a->Equals(*b));
    EXPECT_TRUE(a->NotEquals(*c));
    EXPECT_TRUE(a->NotEquals(*d));
}

TEST(VertexSampleDataTest, CopiesShareAndAssignmentsCopyTheSamples)
{
    QXPositionSample source;
    source.mpData = MakeSamples({Vector3(1, 2, 3), Vector3(4, 5, 6)});
    {
        QXPositionSample shared(source);
        EXPECT_EQ(shared.mpData.Get(), source.mpData.Get());
        EXPECT_EQ(source.mpData->GetRefCount(), 2);
    }
    EXPECT_EQ(source.mpData->GetRefCount(), 1) << "a destroyed copy drops its reference";

    QXPositionSample assigned;
    assigned = source;
    ASSERT_NE(assigned.mpData.Get(), nullptr);
    EXPECT_NE(assigned.mpData.Get(), source.mpData.Get());
    EXPECT_TRUE(assigned.mpData->Equals(*source.mpData));
    EXPECT_EQ(source.mpData->GetRefCount(), 1);

    QXPositionSample& self = assigned;
    QXVertexSampleDataBase* before = assigned.mpData.Get();
    assigned = self;
    EXPECT_EQ(assigned.mpData.Get(), before);
    ExpectSamples(before, {Vector3(1, 2, 3), Vector3(4, 5, 6)});

    // Two values sharing one buffer: the assigned one takes a private copy, the other keeps it.
    QXPositionSample sharer(assigned);
    QXVertexSampleDataBase* shared = assigned.mpData.Get();
    sharer = assigned;
    EXPECT_NE(sharer.mpData.Get(), shared);
    EXPECT_EQ(assigned.mpData.Get(), shared);
    EXPECT_EQ(shared->GetRefCount(), 1);
    ExpectSamples(sharer.mpData.Get(), {Vector3(1, 2, 3), Vector3(4, 5, 6)});

    QXPositionSample empty;
    assigned = empty;
    ASSERT_NE(assigned.mpData.Get(), nullptr);
    EXPECT_EQ(assigned.mpData->mNumVerts, 0);
    EXPECT_EQ(empty.mpData.Get(), nullptr) << "the source is only read";
}

TEST(VertexSampleDataTest, DescriptionsNameTheTypesAndTheirStoredMembers)
{
    MetaClassDescription* data = GetMetaClassDescription<QXVertexSampleDataBase>();
    EXPECT_STREQ(data->GetName().c_str(), "QXVertexSampleDataBase");
    ASSERT_NE(data->mpFirstMember, nullptr);
    EXPECT_STREQ(data->mpFirstMember->mpName, "mNumVerts");
    ASSERT_NE(data->mpFirstMember->mpNextMember, nullptr);
    EXPECT_STREQ(data->mpFirstMember->mpNextMember->mpName, "mVertSize");
    EXPECT_EQ(data->mpFirstMember->mpNextMember->mpNextMember, nullptr);
    EXPECT_NE(data->GetOperation(eMetaOpId_Serialize), nullptr);
    ASSERT_NE(data->mpVTable, nullptr);
    EXPECT_EQ(data->mpVTable->mpNew(), nullptr) << "buffers are never made through the description";

    for (MetaClassDescription* sample :
         {GetMetaClassDescription<QXPositionSample>(), GetMetaClassDescription<QXNormalSample>()})
    {
        EXPECT_EQ(sample->mpFirstMember, nullptr);
        EXPECT_NE(sample->GetOperation(eMetaOpId_Serialize), nullptr);
    }
    EXPECT_STREQ(GetMetaClassDescription<QXPositionSample>()->GetName().c_str(),
                 "QXVertexBufferSample<QXPositionSampleData,QXHeapAllocator>");
    EXPECT_STREQ(GetMetaClassDescription<QXNormalSample>()->GetName().c_str(),
                 "QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>");
}

TEST(VertexSampleDataTest, SamplesRoundTripThroughBothStreams)
{
    const Samples samples = {Vector3(1.5f, -2, 3), Vector3(0, 0.25f, -7), Vector3(1e6f, -1e-6f, 42)};
    QXNormalSample original;
    original.mpData = MakeSamples(samples);
    ExpectRoundTrips(original, [&](QXNormalSample& copy, const char* stream) {
        SCOPED_TRACE(stream);
        ASSERT_NE(copy.mpData.Get(), nullptr);
        EXPECT_EQ(copy.mpData->mVertSize, 12);
        ExpectSamples(copy.mpData.Get(), samples);
    });
    QXPositionSample empty;
    ExpectRoundTrips(empty, [](QXPositionSample& copy, const char* stream) {
        SCOPED_TRACE(stream);
        ASSERT_NE(copy.mpData.Get(), nullptr);
        EXPECT_EQ(copy.mpData->mNumVerts, 0);
        EXPECT_EQ(copy.mpData->mpSamples, nullptr);
    });
    EXPECT_NE(empty.mpData.Get(), nullptr) << "writing a value without a buffer gives it an empty one";
    EXPECT_EQ(empty.mpData->mVertSize, 12);
}

TEST(VertexSampleDataTest, WritingASharedSampleGivesItAPrivateCopy)
{
    QXPositionSample first;
    first.mpData = MakeSamples({Vector3(1, 2, 3)});
    QXPositionSample second(first);
    QXVertexSampleDataBase* shared = first.mpData.Get();
    int32_t result = 0;
    WriteObject(second, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_NE(second.mpData.Get(), shared);
    EXPECT_EQ(first.mpData.Get(), shared);
    EXPECT_EQ(shared->GetRefCount(), 1);
    ExpectSamples(second.mpData.Get(), {Vector3(1, 2, 3)});
}

// The stored count and sample size of a written two-sample buffer, found by their value pair.
size_t FindCountAndSize(const Bytes& bytes, int32_t count)
{
    const int32_t pair[2] = {count, 12};
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
    {
        if (std::memcmp(bytes.data() + at, pair, 8) == 0)
            return at;
    }
    return bytes.size();
}

TEST(VertexSampleDataTest, DamagedStoredBuffersAreRefusedAndLeftEmpty)
{
    QXPositionSample original;
    original.mpData = MakeSamples({Vector3(1, 2, 3), Vector3(4, 5, 6)});
    const Bytes written = WriteObject(original);
    const size_t at = FindCountAndSize(written, 2);
    ASSERT_LT(at, written.size());
    struct Case
    {
        const char* mpName;
        int32_t mCount;
        int32_t mSize;
    };
    const Case cases[] = {
        {"samples of another size", 2, 16},
        {"samples of no size", 2, 0},
        {"a negative count", -1, 12},
        {"more samples than the data holds", 1000, 12},
        {"a count past the limit", QXVertexSampleDataBase::kMaxStoredSamples + 1, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Bytes damaged = written;
        std::memcpy(damaged.data() + at, &c.mCount, 4);
        std::memcpy(damaged.data() + at + 4, &c.mSize, 4);
        QXPositionSample copy;
        EXPECT_NE(ReadObject(damaged, copy), eMetaOp_Succeed);
        ASSERT_NE(copy.mpData.Get(), nullptr);
        EXPECT_EQ(copy.mpData->mNumVerts, 0);
        EXPECT_EQ(copy.mpData->mVertSize, 12);
        EXPECT_EQ(copy.mpData->mpSamples, nullptr);
    }
    QXPositionSample intact;
    EXPECT_EQ(ReadObject(written, intact), eMetaOp_Succeed);
    ExpectSamples(intact.mpData.Get(), {Vector3(1, 2, 3), Vector3(4, 5, 6)});
}

} // namespace
