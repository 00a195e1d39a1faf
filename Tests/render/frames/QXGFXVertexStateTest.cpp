// Vertex states: element offsets and strides, rebinding, attribute copies, merges, shared layouts,
// the fixed capacities (adding past them refused), the stored form (counts past the arrays fail
// with 3), CPU data queries and creation.

#include "FrameTestSupport.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "render/QXGFXVertexState.h"
#include "render/VertexLayoutCache.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstring>

namespace
{
using Desc = GFXPlatformVertexAttributeDesc;

constexpr Desc kPositionColourUV[] = {
    {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
    {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
    {eGFXPlatformFormat_F16x2, eGFXPlatformAttribute_TexCoord, 0},
};

Ptr<DataStream> NewStateStream()
{
    return CreateMemoryStream(ResourceAddress(Symbol("state.bin"), ResourceAddress::eScheme_Memory), nullptr);
}

class QXGFXVertexStateTest : public GFXStartedContextFixture
{
};

TEST_F(QXGFXVertexStateTest, ElementsStartOnFourByteBoundaries)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    int32_t slots[3] = {-1, -1, -1};
    QXGFXBuffer* buffer = state->AddVertexBuffer(10, kPositionColourUV, 3, 1, false, slots);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->mStride, 20u);
    EXPECT_EQ(buffer->mCount, 10u);
    EXPECT_EQ(buffer->mBufferUsage, 1u);
    EXPECT_EQ(buffer->GetRefCount(), 1) << "the state holds the buffer";
    EXPECT_EQ(state->mVertexBufferCount, 1u);
    EXPECT_EQ((std::vector<int32_t>{slots[0], slots[1], slots[2]}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(state->mAttributes[0].mBufferOffset, 0u);
    EXPECT_EQ(state->mAttributes[1].mBufferOffset, 12u);
    EXPECT_EQ(state->mAttributes[2].mBufferOffset, 16u);

    const Desc shorts[] = {{eGFXPlatformFormat_S16, eGFXPlatformAttribute_BlendIndices, 0},
                           {eGFXPlatformFormat_F32, eGFXPlatformAttribute_BlendWeight, 0}};
    QXGFXBuffer* second = state->AddVertexBuffer(10, shorts, 2, 1, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(state->mAttributes[4].mBufferOffset, 4u) << "two bytes advance the offset by four";
    EXPECT_EQ(second->mStride, 8u);
    EXPECT_EQ(state->mAttributes[4].mPerInstance, 1u);
    EXPECT_EQ(state->mAttributes[4].mBufferIndex, 1u);

    // A pair that exists already is rebound to the new buffer, not added.
    const Desc position[] = {{eGFXPlatformFormat_F32x4, eGFXPlatformAttribute_Position, 0}};
    ASSERT_NE(state->AddVertexBuffer(10, position, 1, 1, false), nullptr);
    EXPECT_EQ(state->mAttributeCount, 5u);
    EXPECT_EQ(state->mAttributes[0].mBufferIndex, 2u);
    EXPECT_EQ(state->mAttributes[0].mFormat, eGFXPlatformFormat_F32x4);
    EXPECT_EQ(state->GetMaxVertexCount(), 10u);
    EXPECT_EQ(state->GetMemorySize(), 10u * 20 + 10u * 8 + 10u * 16);
}

TEST_F(QXGFXVertexStateTest, LayoutsExistPerIndexBufferAndAreSharedBetweenEqualStates)
{
    Held<QXGFXVertexState> a(new QXGFXVertexState);
    Held<QXGFXVertexState> b(new QXGFXVertexState);
    ASSERT_NE(a->AddVertexBuffer(4, kPositionColourUV, 3, 1, false), nullptr);
    ASSERT_NE(b->AddVertexBuffer(4, kPositionColourUV, 3, 1, false), nullptr);
    EXPECT_EQ(a->mpPlatformLayout[0], nullptr) << "no index buffer, no layout";

    Held<QXGFXBuffer> indices(CreateIndexBuffer(6, eGFXPlatformFormat_U16, 1));
    EXPECT_EQ(a->FindBuffer(indices.get()), 0);
    EXPECT_EQ(a->FindBuffer(indices.get()), 0) << "found, not added again";
    EXPECT_EQ(b->FindBuffer(indices.get()), 0);
    a->UpdatePlatformLayouts();
    b->UpdatePlatformLayouts();
    ASSERT_NE(a->mpPlatformLayout[0], nullptr);
    EXPECT_EQ(a->mpPlatformLayout[0], b->mpPlatformLayout[0]);
    EXPECT_EQ(a->mpPlatformLayout[0]->mIndexFormat, uint32_t(eGFXPlatformFormat_U16));
    EXPECT_EQ(a->mpPlatformLayout[0]->mStrides[0], 20u);
    EXPECT_EQ(a->mpPlatformLayout[0]->mAttributes[3].mAttribute, -1) << "slots past the count are empty";
}

TEST_F(QXGFXVertexStateTest, CopyAttributeFeedsANewPairOnly)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    ASSERT_NE(state->AddVertexBuffer(4, kPositionColourUV, 3, 1, false), nullptr);
    EXPECT_EQ(state->CopyAttribute(eGFXPlatformAttribute_Normal, 0, eGFXPlatformAttribute_Normal, 1), -1);
    EXPECT_EQ(state->mAttributeCount, 3u);
    EXPECT_EQ(state->CopyAttribute(eGFXPlatformAttribute_Position, 0, eGFXPlatformAttribute_Color, 0), 1)
        << "an existing target is returned unchanged";
    EXPECT_EQ(state->mAttributes[1].mFormat, eGFXPlatformFormat_UN8x4);
    EXPECT_EQ(state->CopyAttribute(eGFXPlatformAttribute_Color, 0, eGFXPlatformAttribute_Normal, 1), 3);
    EXPECT_EQ(state->mAttributes[3].mAttribute, eGFXPlatformAttribute_Normal);
    EXPECT_EQ(state->mAttributes[3].mAttributeIndex, 1u);
    EXPECT_EQ(state->mAttributes[3].mBufferOffset, 12u);
    EXPECT_EQ(state->mAttributes[3].mFormat, eGFXPlatformFormat_UN8x4);
}

TEST_F(QXGFXVertexStateTest, MergingSharesBuffersBothStatesHold)
{
    Held<QXGFXVertexState> a(new QXGFXVertexState);
    ASSERT_NE(a->AddVertexBuffer(4, kPositionColourUV, 3, 1, false), nullptr);
    Held<QXGFXVertexState> derived(QXGFXVertexState::CreateDerived(a.get()));
    ASSERT_NE(derived.get(), nullptr);
    EXPECT_EQ(derived->mpBaseState, a.get());
    EXPECT_EQ(derived->mpVertexBuffer[0], a->mpVertexBuffer[0]);
    const Desc normal[] = {{eGFXPlatformFormat_SN8x4, eGFXPlatformAttribute_Normal, 0}};
    ASSERT_NE(derived->AddVertexBuffer(4, normal, 1, 1, false), nullptr);

    ASSERT_TRUE(a->MergeBuffers(*derived.get()));
    EXPECT_EQ(a->mVertexBufferCount, 2u) << "the shared buffer keeps its one slot";
    EXPECT_EQ(a->mAttributeCount, 4u);
    EXPECT_EQ(a->mAttributes[3].mAttribute, eGFXPlatformAttribute_Normal);
    EXPECT_EQ(a->mAttributes[3].mBufferIndex, 1u);
    EXPECT_EQ(a->FindAttributeBuffer(1, eGFXPlatformAttribute_Normal, 0), derived->mpVertexBuffer[1]);
    EXPECT_EQ(a->FindAttributeWithUsage(2, eGFXPlatformAttribute_Normal, 0), nullptr) << "not an index buffer";
    EXPECT_EQ(a->FindVertexBufferWithUsage(1), a->mpVertexBuffer[0]);
}

TEST_F(QXGFXVertexStateTest, AddingPastTheFixedArraysIsRefusedAndChangesNothing)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    const Desc one[] = {{eGFXPlatformFormat_F32, eGFXPlatformAttribute_TexCoord, 0}};
    for (uint32_t i = 0; i < kGFXMaxVertexBuffers; ++i)
        ASSERT_NE(state->AddVertexBuffer(1, one, 1, 1, false), nullptr);
    EXPECT_EQ(state->AddVertexBuffer(1, one, 1, 1, false), nullptr);
    EXPECT_EQ(state->mVertexBufferCount, kGFXMaxVertexBuffers);

    Held<QXGFXVertexState> attributes(new QXGFXVertexState);
    for (uint32_t i = 0; i < kGFXMaxVertexAttributes - 1; ++i)
        ASSERT_EQ(attributes->AddAttribute(eGFXPlatformAttribute_TexCoord, i), int32_t(i));
    const Desc two[] = {{eGFXPlatformFormat_F32, eGFXPlatformAttribute_Color, 0},
                        {eGFXPlatformFormat_F32, eGFXPlatformAttribute_Color, 1}};
    EXPECT_EQ(attributes->AddVertexBuffer(1, two, 2, 1, false), nullptr) << "two new pairs, one free slot";
    EXPECT_EQ(attributes->mAttributeCount, kGFXMaxVertexAttributes - 1);
    EXPECT_EQ(attributes->mVertexBufferCount, 0u);
    EXPECT_EQ(attributes->AddAttribute(eGFXPlatformAttribute_Color, 0), 31);
    EXPECT_EQ(attributes->AddAttribute(eGFXPlatformAttribute_Color, 1), -1);

    Held<QXGFXBuffer> indices(CreateIndexBuffer(3, eGFXPlatformFormat_U16, 1));
    for (uint32_t i = 0; i < kGFXMaxIndexBuffers; ++i)
    {
        Held<QXGFXBuffer> more(CreateIndexBuffer(3, eGFXPlatformFormat_U16, 1));
        ASSERT_EQ(state->FindBuffer(more.get()), int32_t(i));
    }
    EXPECT_EQ(state->FindBuffer(indices.get()), -1);
}

TEST_F(QXGFXVertexStateTest, AttributeDataIsTheCPUCopyPlusTheOffset)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    QXGFXBuffer* buffer = state->AddVertexBuffer(2, kPositionColourUV, 3, 1, false);
    GFXPlatformAttributeData data;
    EXPECT_FALSE(state->GetAttributeData(data, eGFXPlatformAttribute_Color, 0)) << "no CPU copy yet";
    ASSERT_NE(buffer->AllocateCPUData(), nullptr);
    ASSERT_TRUE(state->GetAttributeData(data, eGFXPlatformAttribute_Color, 0));
    EXPECT_EQ(data.mpData, static_cast<uint8_t*>(buffer->GetCPUData()) + 12);
    EXPECT_EQ(data.mFormat, uint32_t(eGFXPlatformFormat_UN8x4));
    EXPECT_EQ(data.mStride, 20u);
    EXPECT_FALSE(state->GetAttributeData(data, eGFXPlatformAttribute_Normal, 0));
    EXPECT_FALSE(state->GetIndexData(data, 0));
}

TEST_F(QXGFXVertexStateTest, CreateWithoutWorkersUploadsTheCopiesAndPrepareAsksNothingOfAReadyState)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    QXGFXBuffer* buffer = state->AddVertexBuffer(2, kPositionColourUV, 3, 1, false);
    ASSERT_NE(buffer->AllocateCPUData(), nullptr);
    std::memset(buffer->GetCPUData(), 0x5A, 40);
    TestFrame frame(6);
    ASSERT_TRUE(state->Create(frame.list.get()));
    ASSERT_NE(buffer->GetPlatformBuffer(), nullptr);
    EXPECT_EQ(PlatformBytes(buffer->GetPlatformBuffer()), std::vector<uint8_t>(40, 0x5A));
    EXPECT_EQ(state->GetLastUsedFrame(), 6u);
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 0);
}

TEST(VertexAttributeHash, FNV1OverWholeWords)
{
    EXPECT_EQ(HashVertexAttributes(nullptr, 0), 0x811C9DC5u);
    const Desc descs[] = {{3, 0, 0}, {38, 5, 0}};
    EXPECT_EQ(HashVertexAttributes(descs, 1), 0xd8a9887cu);
    EXPECT_EQ(HashVertexAttributes(descs, 2), 0x9c2d69a9u);
}

// ---- the stored form ------------------------------------------------------------------------------

class VertexStateStoredFormTest : public GFXStartedContextFixture
{
protected:
    static void Write(QXGFXVertexState& state, Ptr<DataStream>& stored)
    {
        stored = NewStateStream();
        MetaStream writer;
        ASSERT_TRUE(writer.Attach(stored, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(state.Serialize(writer), eMetaOp_Succeed);
        ASSERT_NE(writer.Close(), 0u);
    }
    static int32_t Read(QXGFXVertexState& state, const Ptr<DataStream>& stored)
    {
        MetaStream reader;
        if (!reader.Attach(stored, eMetaStreamMode_Read, MetaStreamParams()))
            return -1;
        return state.Serialize(reader);
    }
    // A stored state of the four counts given, and nothing after them.
    static Ptr<DataStream> Counts(uint32_t perInstance, uint32_t indices, uint32_t vertices, uint32_t attributes)
    {
        Ptr<DataStream> stored = NewStateStream();
        MetaStream writer;
        writer.Attach(stored, eMetaStreamMode_Write, MetaStreamParams());
        for (uint32_t value : {perInstance, indices, vertices, attributes})
            writer.SerializeUInt32(&value);
        writer.Close();
        return stored;
    }
};

TEST_F(VertexStateStoredFormTest, AStateReadsBackWithItsAttributesAndBufferDescriptions)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    ASSERT_NE(state->AddVertexBuffer(7, kPositionColourUV, 3, 1, true), nullptr);
    Held<QXGFXBuffer> indices(CreateIndexBuffer(9, eGFXPlatformFormat_U32, 1));
    ASSERT_EQ(state->FindBuffer(indices.get()), 0);
    state->mVertexCountPerInstance = 4;
    Ptr<DataStream> stored;
    Write(*state.get(), stored);

    Held<QXGFXVertexState> read(new QXGFXVertexState);
    ASSERT_EQ(Read(*read.get(), stored), eMetaOp_Succeed);
    EXPECT_EQ(read->mVertexCountPerInstance, 4u);
    EXPECT_EQ(read->mIndexBufferCount, 1u);
    EXPECT_EQ(read->mVertexBufferCount, 1u);
    ASSERT_EQ(read->mAttributeCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read->mAttributes[i].mAttribute, state->mAttributes[i].mAttribute);
        EXPECT_EQ(read->mAttributes[i].mFormat, state->mAttributes[i].mFormat);
        EXPECT_EQ(read->mAttributes[i].mBufferOffset, state->mAttributes[i].mBufferOffset);
        EXPECT_EQ(read->mAttributes[i].mPerInstance, 0u) << "never stored";
    }
    ASSERT_NE(read->mpIndexBuffer[0], nullptr);
    EXPECT_EQ(read->mpIndexBuffer[0]->mCount, 9u);
    EXPECT_EQ(read->mpIndexBuffer[0]->mBufferFormat, uint32_t(eGFXPlatformFormat_U32));
    EXPECT_EQ(read->mpIndexBuffer[0]->mBufferUsage, 2u);
    ASSERT_NE(read->mpVertexBuffer[0], nullptr);
    EXPECT_EQ(read->mpVertexBuffer[0]->mStride, 20u);
    EXPECT_EQ(read->mpVertexBuffer[0]->mCount, 7u);
    EXPECT_NE(read->mpPlatformLayout[0], nullptr);
    EXPECT_TRUE(read->IsDone()) << "buffers without data start no creation";
}

TEST_F(VertexStateStoredFormTest, AStateWithoutBuffersStoresTheCountsAndAttributesOnly)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    state->AddAttribute(eGFXPlatformAttribute_Position, 0);
    state->AddAttribute(eGFXPlatformAttribute_Normal, 1);
    Ptr<DataStream> stored = NewStateStream();
    MetaStream writer;
    ASSERT_TRUE(writer.Attach(stored, eMetaStreamMode_Write, MetaStreamParams()));
    const uint64_t start = writer.GetPos();
    ASSERT_EQ(state->Serialize(writer), eMetaOp_Succeed);
    EXPECT_EQ(writer.GetPos() - start, 16u + 2u * 20u);
    writer.Close();

    Held<QXGFXVertexState> read(new QXGFXVertexState);
    ASSERT_EQ(Read(*read.get(), stored), eMetaOp_Succeed);
    EXPECT_EQ(read->mAttributeCount, 2u);
    EXPECT_EQ(read->mAttributes[1].mAttributeIndex, 1u);
    EXPECT_TRUE(read->IsDone());
}

TEST_F(VertexStateStoredFormTest, CountsPastTheArraysFailWithThreeAndShortDataFails)
{
    struct Case
    {
        uint32_t indices, vertices, attributes;
        int32_t result;
    };
    const Case cases[] = {
        {5, 0, 0, eMetaOp_OutOfMemory},  {0, 17, 0, eMetaOp_OutOfMemory},
        {0, 0, 33, eMetaOp_OutOfMemory}, {0, 0, 2, eMetaOp_Fail}, // the attributes are not there
        {1, 1, 0, eMetaOp_Fail},                                  // nor the buffers
        {0, 0, 0, eMetaOp_Succeed},
    };
    for (const Case& c : cases)
    {
        Held<QXGFXVertexState> read(new QXGFXVertexState);
        EXPECT_EQ(Read(*read.get(), Counts(0, c.indices, c.vertices, c.attributes)), c.result)
            << c.indices << " " << c.vertices << " " << c.attributes;
        EXPECT_EQ(read->mIndexBufferCount, 0u);
        EXPECT_EQ(read->mVertexBufferCount, 0u);
        EXPECT_EQ(read->mAttributeCount, 0u);
    }
}

class VertexStateThreadedTest : public VertexStateStoredFormTest
{
protected:
    void SetUp() override
    {
        VertexStateStoredFormTest::SetUp();
        RegisterMainThread();
        ASSERT_TRUE(EventPool::Create());
        ASSERT_TRUE(JobScheduler::Create(2));
    }
    void TearDown() override
    {
        JobScheduler::Destroy();
        VertexStateStoredFormTest::TearDown();
    }
};

TEST_F(VertexStateThreadedTest, StoredBuffersWithDataAreCreatedAfterTheRead)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    QXGFXBuffer* vertices = state->AddVertexBuffer(2, kPositionColourUV, 3, 1, false);
    ASSERT_NE(vertices->AllocateCPUData(), nullptr);
    const std::vector<uint8_t> bytes = BytePattern(40, 3);
    std::memcpy(vertices->GetCPUData(), bytes.data(), 40);
    Ptr<DataStream> stored;
    Write(*state.get(), stored);

    Held<QXGFXVertexState> read(new QXGFXVertexState);
    ASSERT_EQ(Read(*read.get(), stored), eMetaOp_Succeed);
    EXPECT_EQ(read->Wait(), 0);
    ASSERT_NE(read->mpVertexBuffer[0]->GetPlatformBuffer(), nullptr);
    EXPECT_EQ(PlatformBytes(read->mpVertexBuffer[0]->GetPlatformBuffer()), bytes);
    read->ReleaseJob();
    EXPECT_EQ(read->GetRefCount(), 1) << "the creation's reference is dropped";
}

TEST_F(VertexStateThreadedTest, CreateRunsTheJobAndAFailedStateAsksTheFrameToRetry)
{
    Held<QXGFXVertexState> state(new QXGFXVertexState);
    QXGFXBuffer* buffer = state->AddVertexBuffer(2, kPositionColourUV, 3, 1, false);
    ASSERT_NE(buffer->AllocateCPUData(), nullptr);
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::Buffer, 1);
    TestFrame frame;
    ASSERT_TRUE(state->Create(nullptr));
    EXPECT_EQ(state->Wait(), eJobState_Failed);
    state->Prepare(frame.list.get());
    EXPECT_EQ(frame.list->GetCreationWaits().GetCount(), 1);
    d3d11rec::ClearMessages();
    state->ReleaseJob();
}
} // namespace
