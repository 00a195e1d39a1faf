// The transient pools and the dynamic draw pool shared by two threads that build and return frames:
// each pool is searched and appended under its own lock, so no resource is ever handed to two
// frames at once. The same exchanges also run on one thread.

#include "TransientFrameFixture.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"

#include <mutex>
#include <set>
#include <thread>

namespace
{
// The buffers some frame holds right now; taking one that is held is the fault looked for.
class HeldBuffers
{
public:
    bool Take(QXGFXBuffer* buffer)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mSeen.insert(buffer);
        return mHeld.insert(buffer).second;
    }
    void Give(QXGFXBuffer* buffer)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mHeld.erase(buffer);
        ++mGiven;
    }
    int32_t GetGiven()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mGiven;
    }
    int32_t GetSeen()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return static_cast<int32_t>(mSeen.size());
    }

private:
    std::mutex mMutex;
    std::set<QXGFXBuffer*> mHeld;
    std::set<QXGFXBuffer*> mSeen;
    int32_t mGiven = 0;
};

constexpr int32_t kFrames = 200;
constexpr int32_t kBuffersPerFrame = 4;

// Builds the frames, each taking buffers of two sizes, and returns each frame's lists stamped with
// the next frame. False when a buffer was handed out while another frame held it.
bool ExchangeFrames(HeldBuffers& held)
{
    bool ok = true;
    for (int32_t number = 2; number < 2 + kFrames; ++number)
    {
        PoolTestFrame frame(number);
        QXGFXBuffer* taken[kBuffersPerFrame] = {};
        for (int32_t i = 0; i < kBuffersPerFrame; ++i)
        {
            TransientBufferRequest request;
            request.mMode = eTransientBuffer_CPUFills;
            request.mBufferUsage = 8;
            request.mCount = (i & 1) != 0 ? 32 : 64;
            request.mStride = 16;
            TransientBufferResult result;
            ok = AcquireTransientBuffer(frame.mLists, frame.mUpdateList, request, result) && ok;
            taken[i] = result.mpBuffer;
            ok = held.Take(result.mpBuffer) && ok;
        }
        // Out of the held set before back in the pool, where the other side may take them.
        for (QXGFXBuffer* buffer : taken)
            held.Give(buffer);
        GFXTransientPools::ReturnFrameListsAfter(frame.mLists, number + 1);
    }
    return ok;
}

// The same with dynamic draw entries of two sizes, told apart by their vertex states.
bool ExchangeDynamicDraws(HeldBuffers& held)
{
    bool ok = true;
    for (int32_t number = 2; number < 2 + kFrames; ++number)
    {
        PoolTestFrame frame(number);
        QXGFXBuffer* taken[2] = {};
        for (int32_t i = 0; i < 2; ++i)
        {
            DynamicDrawResult result;
            ok = DynamicDrawData::AllocateWithPreset(frame.mDynamicDraws, frame.mUpdateList, result, 6,
                                                     i == 0 ? 100 : 500, eDynamicDrawIndex_None) &&
                 ok;
            taken[i] = result.mpVertexBuffer;
            ok = held.Take(result.mpVertexBuffer) && ok;
        }
        for (QXGFXBuffer* buffer : taken)
            held.Give(buffer);
        DynamicDrawData::ReturnBuffers(frame.mDynamicDraws);
    }
    return ok;
}

class TransientPoolsThreadsTest : public TransientFrameFixture
{
};

TEST_F(TransientPoolsThreadsTest, ThreadedFramesNeverShareABuffer)
{
    HeldBuffers held;
    bool otherOk = false;
    std::thread other([&] { otherOk = ExchangeFrames(held); });
    const bool ok = ExchangeFrames(held);
    other.join();
    EXPECT_TRUE(otherOk);
    EXPECT_TRUE(ok);
    EXPECT_EQ(held.GetGiven(), 2 * kFrames * kBuffersPerFrame);
    // Every buffer ever handed out is back in the pool.
    EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Buffer), held.GetSeen());
}

TEST_F(TransientPoolsThreadsTest, FramesOnOneThreadReuseOneFramesWorth)
{
    HeldBuffers held;
    EXPECT_TRUE(ExchangeFrames(held));
    EXPECT_EQ(held.GetGiven(), kFrames * kBuffersPerFrame);
    EXPECT_EQ(held.GetSeen(), kBuffersPerFrame);
    EXPECT_EQ(GFXTransientPools::Get()->GetPooledCount(eGFXTransient_Buffer), kBuffersPerFrame);
}

TEST_F(TransientPoolsThreadsTest, ThreadedDynamicDrawFramesNeverShareAnEntry)
{
    HeldBuffers held;
    bool otherOk = false;
    std::thread other([&] { otherOk = ExchangeDynamicDraws(held); });
    const bool ok = ExchangeDynamicDraws(held);
    other.join();
    EXPECT_TRUE(otherOk);
    EXPECT_TRUE(ok);
    EXPECT_EQ(held.GetGiven(), 2 * kFrames * 2);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), held.GetSeen());
}

TEST_F(TransientPoolsThreadsTest, DynamicDrawFramesOnOneThreadReuseTwoEntries)
{
    HeldBuffers held;
    EXPECT_TRUE(ExchangeDynamicDraws(held));
    EXPECT_EQ(held.GetSeen(), 2);
    EXPECT_EQ(DynamicDrawData::GetPooledCount(), 2);
}
} // namespace
