// The CPU skinning job of a mesh level of detail: the output vertex buffer and its attributes, the
// bone palette copied from the pose (identity for bones the skeleton lacks), the frame's buffer
// contents filled by the job (on the scheduler, waited for by the frame, or inline), the refusal of
// data that does not fit its buffers (reported once, the level of detail left without output), and
// the frame with no bones.

#include "mesh/CPUSkinningJob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/jobs/JobScheduler.h"
#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "mesh/MeshInstanceRecords.h"
#include "render/GFXContextFixture.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderFrameUpdateList.h"

namespace
{

constexpr uint32_t kVertexCount = 4;

// A level of detail of four vertices in one batch of one bone (palette bone 0), one normal each.
void FillSkinningData(QXMeshCPUSkinningData& data, uint32_t streams)
{
    // The reference its mesh data holds: a job's reference never frees the test's record.
    data.mRefCount.store(1);
    data.mPositionFormat = 3;
    data.mWeightFormat = 26;
    data.mNormalFormat = 38;
    data.mNormalCount = 0;
    for (uint32_t bit : {3u, 4u, 5u})
        if ((streams & (1u << bit)) != 0)
        {
            data.mVertexStreams.Set(bit);
            ++data.mNormalCount;
        }
    data.mVertexSize = GetCPUSkinningSourceStride(data.mNormalCount);
    data.mEntries.Push(QXMeshCPUSkinningEntry{kVertexCount, 1, {0, 0, 0, 0}});
    data.mData.Assign(kVertexCount * data.mVertexSize, nullptr, 8);
    uint8_t* bytes = static_cast<uint8_t*>(data.mData.mpData);
    for (uint32_t v = 0; v < kVertexCount; ++v)
    {
        const float position[3] = {static_cast<float>(v), 1.0f, -2.0f};
        std::memcpy(bytes + v * data.mVertexSize, position, sizeof(position));
        for (uint32_t n = 0; n < data.mNormalCount; ++n)
        {
            const uint8_t normal[4] = {255, 128, 0, 255};
            std::memcpy(bytes + v * data.mVertexSize + 20 + 4 * n, normal, 4);
        }
    }
}

// Buffer strides come from the device's vertex format table: the recording device provides it.
class CPUSkinningJobTest : public GFXContextFixture
{
protected:
    void SetUp() override
    {
        GFXContextFixture::SetUp();
        ASSERT_NE(StartContext(), nullptr);
    }
};

struct TwoGroupScheduler
{
    TwoGroupScheduler() : mbOwn(JobScheduler::Get() == nullptr && JobScheduler::Create(2)) {}
    ~TwoGroupScheduler()
    {
        if (mbOwn)
            JobScheduler::Destroy();
    }
    bool mbOwn;
};

struct Frame
{
    LinearHeap heap{0x10000, -1, eMiscAlloc};
    RenderFrameUpdateList list{&heap, nullptr, 1, 1};

    ~Frame() { WaitForJobs(); }

    void WaitForJobs()
    {
        JobScheduler* scheduler = JobScheduler::Get();
        for (auto* wait = const_cast<RenderFrameUpdateList::JobWait*>(list.GetJobWaits().GetHead());
             wait != nullptr && scheduler != nullptr; wait = LinkedList<RenderFrameUpdateList::JobWait, 0>::Next(wait))
            scheduler->Wait(wait->mHandle);
    }
    // This frame's contents of the buffer, once the jobs are done.
    const uint8_t* Contents(const QXGFXBuffer* buffer)
    {
        WaitForJobs();
        for (auto* entry = const_cast<RenderFrameUpdateList::BufferContents*>(list.GetBufferContents().GetHead());
             entry != nullptr; entry = LinkedList<RenderFrameUpdateList::BufferContents, 0>::Next(entry))
            if (entry->mpBuffer == buffer)
                return static_cast<const uint8_t*>(entry->mpData);
        return nullptr;
    }
};

TEST_F(CPUSkinningJobTest, OutputBufferFollowsTheVertexStreams)
{
    struct Case
    {
        uint32_t streams;
        std::vector<GFXPlatformVertexAttributeDesc> attributes;
    };
    const Case cases[] = {
        {0, {{3, 0, 0}}},
        {1u << 3, {{3, 0, 0}, {25, 1, 0}}},
        {(1u << 3) | (1u << 4), {{3, 0, 0}, {25, 1, 0}, {25, 2, 0}}},
        {(1u << 3) | (1u << 4) | (1u << 5), {{3, 0, 0}, {25, 1, 0}, {25, 2, 0}, {25, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "streams " << c.streams);
        QXMeshCPUSkinningData data;
        FillSkinningData(data, c.streams);
        Ptr<QXGFXVertexState> state(new QXGFXVertexState);
        MeshCPUSkinningInstance record;
        ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
        auto* buffer = static_cast<QXGFXBuffer*>(record.mpOutputBuffer.Get());
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->mCount, kVertexCount);
        EXPECT_EQ(buffer->mStride, GetCPUSkinningOutputStride(data.mNormalCount));
        EXPECT_EQ(record.mPositionFormat, 3);
        EXPECT_EQ(record.mNormalFormat, 25);
        ASSERT_EQ(state->mAttributeCount, c.attributes.size());
        uint32_t offset = 0;
        for (const GFXPlatformVertexAttributeDesc& expected : c.attributes)
        {
            const int32_t slot =
                state->FindAttribute(static_cast<int32_t>(expected.mAttribute), expected.mAttributeIndex);
            ASSERT_GE(slot, 0) << "kind " << expected.mAttribute << " index " << expected.mAttributeIndex;
            EXPECT_EQ(state->mAttributes[slot].mFormat, static_cast<int32_t>(expected.mFormat));
            EXPECT_EQ(state->mAttributes[slot].mBufferOffset, offset);
            EXPECT_EQ(state->mpVertexBuffer[state->mAttributes[slot].mBufferIndex], buffer);
            offset += expected.mFormat == 3 ? 12 : 8;
        }
    }
}

TEST_F(CPUSkinningJobTest, MakingTheOutputAgainDropsThePreviousBuffer)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 1u << 3);
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    Ptr<QXGFXResource> first = record.mpOutputBuffer;
    const int32_t held = first->GetRefCount();
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    EXPECT_NE(record.mpOutputBuffer.Get(), first.Get());
    EXPECT_EQ(first->GetRefCount(), held - 1);
    // The position now comes from the new buffer.
    const int32_t slot = state->FindAttribute(0, 0);
    EXPECT_EQ(state->mpVertexBuffer[state->mAttributes[slot].mBufferIndex], record.mpOutputBuffer.Get());
}

TEST_F(CPUSkinningJobTest, DataWithoutAKernelGetsNoOutput)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 1u << 3);
    data.mNormalFormat = 37;
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    EXPECT_FALSE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    EXPECT_EQ(record.mpOutputBuffer.Get(), nullptr);
    EXPECT_EQ(state->mVertexBufferCount, 0u);
    EXPECT_EQ(state->mAttributeCount, 0u);

    // Two normal vectors' worth of streams over data of one normal: the strides would disagree.
    QXMeshCPUSkinningData mismatched;
    FillSkinningData(mismatched, 1u << 3);
    mismatched.mVertexStreams.Set(5);
    EXPECT_FALSE(CreateCPUSkinningVertexState(record, *state, kVertexCount, mismatched));
    // More vertices in the batches than in the level of detail.
    QXMeshCPUSkinningData longer;
    FillSkinningData(longer, 1u << 3);
    EXPECT_FALSE(CreateCPUSkinningVertexState(record, *state, kVertexCount - 1, longer));
    EXPECT_EQ(state->mVertexBufferCount, 0u);
}

TEST_F(CPUSkinningJobTest, JobSkinsWithThePosePaletteIntoTheFrameContents)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 1u << 3);
    // Batch bone 0 is palette bone 1, which maps to pose matrix 2; palette bone 0 has no joint.
    data.mEntries[0].mBoneIndices[0] = 1;
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    record.mBoneMap.Push(-1);
    record.mBoneMap.Push(2);
    Matrix4 pose[3];
    pose[0].m[3][0] = 100.0f;
    pose[2].FromUniformScale(0.5f);
    pose[2].m[3][0] = 10.0f;

    Frame frame;
    const int32_t refsBefore = data.mRefCount.load();
    ASSERT_TRUE(QueueCPUSkinningJob(frame.list, record, *state, pose, 3, data));
    EXPECT_EQ(record.mSkinState, 1);
    auto* buffer = static_cast<QXGFXBuffer*>(record.mpOutputBuffer.Get());
    const uint8_t* out = frame.Contents(buffer);
    ASSERT_NE(out, nullptr);
    // The job, on the frame heap, keeps the skinning data alive.
    EXPECT_EQ(data.mRefCount.load(), refsBefore + 1);
    for (uint32_t v = 0; v < kVertexCount; ++v)
    {
        float position[3];
        int16_t normal[4];
        std::memcpy(position, out + v * buffer->mStride, sizeof(position));
        std::memcpy(normal, out + v * buffer->mStride + 12, sizeof(normal));
        EXPECT_EQ(position[0], 0.5f * static_cast<float>(v) + 10.0f) << "vertex " << v;
        EXPECT_EQ(position[1], 0.5f);
        EXPECT_EQ(position[2], -1.0f);
        EXPECT_EQ(normal[0], 16383); // 0.5 x 32767, truncated
        EXPECT_EQ(normal[2], -16383);
        EXPECT_EQ(normal[3], 32767); // the fourth component passes through
    }
    frame.WaitForJobs();
    frame.heap.Reset();
    EXPECT_EQ(data.mRefCount.load(), refsBefore);
}

TEST_F(CPUSkinningJobTest, MissingJointsGiveTheIdentity)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 0);
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    // A negative index, and one past the pose's matrices.
    for (int32_t missing : {-1, 7})
    {
        record.mBoneMap.Truncate(0);
        record.mBoneMap.Push(missing);
        Matrix4 pose[1];
        pose[0].m[3][1] = 50.0f;
        Frame frame;
        ASSERT_TRUE(QueueCPUSkinningJob(frame.list, record, *state, pose, 1, data));
        const uint8_t* out = frame.Contents(static_cast<QXGFXBuffer*>(record.mpOutputBuffer.Get()));
        ASSERT_NE(out, nullptr);
        float position[3];
        std::memcpy(position, out + 3 * 12, sizeof(position));
        EXPECT_EQ(position[0], 3.0f) << "index " << missing;
        EXPECT_EQ(position[1], 1.0f) << "index " << missing;
    }
}

TEST_F(CPUSkinningJobTest, BoneBeyondThePaletteIsRefusedOnce)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 1u << 3);
    data.mEntries[0].mBoneIndices[0] = 1; // the palette below has one bone
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    record.mBoneMap.Push(0);
    const Matrix4 pose[1];
    Frame frame;
    EXPECT_FALSE(QueueCPUSkinningJob(frame.list, record, *state, pose, 1, data));
    EXPECT_EQ(record.mpOutputBuffer.Get(), nullptr);
    EXPECT_TRUE(frame.list.GetBufferContents().IsEmpty());
    EXPECT_TRUE(frame.list.GetJobWaits().IsEmpty());
    EXPECT_EQ(frame.heap.GetObjectCount(), 0);
    // The next frame finds no output: nothing queued, nothing reported again.
    EXPECT_FALSE(QueueCPUSkinningJob(frame.list, record, *state, pose, 1, data));
    EXPECT_TRUE(frame.list.GetBufferContents().IsEmpty());
}

TEST_F(CPUSkinningJobTest, NoBonesOnlyKeepsTheBufferOnce)
{
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 1u << 3);
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    Frame frame;
    EXPECT_TRUE(QueueCPUSkinningJob(frame.list, record, *state, nullptr, 0, data));
    EXPECT_EQ(record.mSkinState, 1);
    // Only the buffer's dependency: no contents to fill, no job, no palette.
    using Contents = RenderFrameUpdateList::BufferContents;
    auto* entry = const_cast<Contents*>(frame.list.GetBufferContents().GetHead());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mpBuffer, record.mpOutputBuffer.Get());
    EXPECT_EQ(entry->mpData, nullptr);
    EXPECT_EQ((LinkedList<Contents, 0>::Next(entry)), nullptr);
    EXPECT_TRUE(frame.list.GetJobWaits().IsEmpty());
    const int32_t objects = frame.heap.GetObjectCount();
    const int32_t bytesLeft = frame.heap.GetBytesLeftInPage();
    // Once prepared, later frames add nothing.
    EXPECT_TRUE(QueueCPUSkinningJob(frame.list, record, *state, nullptr, 0, data));
    EXPECT_EQ(frame.heap.GetObjectCount(), objects);
    EXPECT_EQ(frame.heap.GetBytesLeftInPage(), bytesLeft);
}

TEST_F(CPUSkinningJobTest, JobRunsOnTheSchedulerAndTheFrameWaitsForIt)
{
    // The test programs run without a scheduler: this case makes one of two worker groups, which
    // outlives the frame below.
    const TwoGroupScheduler scheduling;
    JobScheduler* scheduler = JobScheduler::Get();
    ASSERT_NE(scheduler, nullptr);
    if (scheduler->GetGroupCount() <= 1)
        GTEST_SKIP() << "the running scheduler has one worker group: jobs run inline";
    QXMeshCPUSkinningData data;
    FillSkinningData(data, 0);
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    MeshCPUSkinningInstance record;
    ASSERT_TRUE(CreateCPUSkinningVertexState(record, *state, kVertexCount, data));
    record.mBoneMap.Push(0);
    Matrix4 pose[1];
    pose[0].m[3][2] = 4.0f;
    Frame frame;
    ASSERT_TRUE(QueueCPUSkinningJob(frame.list, record, *state, pose, 1, data));
    const auto* wait = frame.list.GetJobWaits().GetHead();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->mbAlways);
    EXPECT_EQ(wait->mHandle.GetJobCount(), 1);
    const uint8_t* out = frame.Contents(static_cast<QXGFXBuffer*>(record.mpOutputBuffer.Get()));
    ASSERT_NE(out, nullptr);
    float z;
    std::memcpy(&z, out + 2 * 12 + 8, sizeof(z));
    EXPECT_EQ(z, 2.0f);
}

} // namespace
