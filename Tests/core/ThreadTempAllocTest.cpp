#include "core/diag/ConsoleBase.h"
#include "core/memory/MainHeap.h"
#include "core/memory/QXAllocator.h"
#include "core/memory/TempBuffer.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/ThreadContext.h"
#include "os/PrivateHeap.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Gives the calling thread a scratch buffer of a chosen size for one test and puts its own back after.
class ThreadScratchThreadedTest : public ::testing::Test
{
protected:
    void Use(int64_t size)
    {
        mContext = GetThreadContext();
        ASSERT_NE(mContext, nullptr);
        mSaved = mContext->scratch;
        mContext->scratch = ThreadScratch{};
        ThreadTempCreate(size);
        mBuffer = mContext->scratch.buffer;
        ASSERT_NE(mBuffer, nullptr);
    }

    void TearDown() override
    {
        if (mContext != nullptr)
        {
            ThreadTempRelease();
            mContext->scratch = mSaved;
        }
    }

    ThreadContext* mContext = nullptr;
    ThreadScratch mSaved;
    uint8_t* mBuffer = nullptr;
};

TEST_F(ThreadScratchThreadedTest, AlignsFromTheCurrentOffset)
{
    Use(64);
    ThreadTempSetMark(3);
    EXPECT_EQ(ThreadTempAlloc(10, 8), mBuffer + 8);
    EXPECT_EQ(ThreadTempGetMark(), 18u);
    EXPECT_EQ(ThreadTempGetFree(), 64u - 18u);
}

TEST_F(ThreadScratchThreadedTest, ExactFitSucceedsAndOneMoreByteFails)
{
    Use(64);
    struct Case
    {
        uint32_t mark;
        size_t size;
        size_t alignment;
        bool fits;
    };
    const Case cases[] = {
        {0, 64, 1, true},   {0, 65, 1, false}, {8, 56, 8, true},  {8, 57, 8, false}, {1, 32, 32, true},
        {1, 33, 32, false}, {64, 0, 1, true},  {63, 0, 32, true}, {64, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        ThreadTempSetMark(c.mark);
        void* block = ThreadTempAlloc(c.size, c.alignment);
        EXPECT_EQ(block != nullptr, c.fits) << "mark " << c.mark << " size " << c.size;
        if (block == nullptr)
        {
            EXPECT_EQ(ThreadTempGetMark(), c.mark); // a failed request leaves the offset
        }
    }
}

TEST_F(ThreadScratchThreadedTest, RestoringAMarkGivesTheSameBlocksAgain)
{
    Use(256);
    const uint32_t mark = ThreadTempGetMark();
    void* first = ThreadTempAlloc(16, 16);
    ASSERT_NE(ThreadTempAlloc(40, 8), nullptr);
    ASSERT_NE(ThreadTempAlloc(8, 4), nullptr);
    ThreadTempSetMark(mark);
    EXPECT_EQ(ThreadTempAlloc(16, 16), first);
}

TEST_F(ThreadScratchThreadedTest, ScopesGiveEverythingBack)
{
    Use(256);
    ASSERT_NE(ThreadTempAlloc(8, 8), nullptr);
    const uint32_t mark = ThreadTempGetMark();
    {
        ScopedThreadValue scope;
        ASSERT_NE(ThreadTempAlloc(100, 4), nullptr);
    }
    EXPECT_EQ(ThreadTempGetMark(), mark);
    {
        FrameTempScope scope;
        void* block = scope.Allocate(50, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    }
    EXPECT_EQ(ThreadTempGetMark(), mark);
}

TEST_F(ThreadScratchThreadedTest, LockHandsTheFreeAreaToOneCaller)
{
    Use(128);
    ASSERT_NE(ThreadTempAlloc(24, 8), nullptr);
    void* area = ThreadTempLock();
    EXPECT_EQ(area, mBuffer + 24);
    EXPECT_TRUE(ThreadTempIsLocked());
    EXPECT_EQ(ThreadTempGetFree(), 0u);
    EXPECT_EQ(ThreadTempAlloc(8, 8), nullptr);
    // A second locker must not be handed the area that already has an owner.
    EXPECT_EQ(ThreadTempLock(), nullptr);
    EXPECT_TRUE(ThreadTempIsLocked());

    ThreadTempUnlock();
    EXPECT_FALSE(ThreadTempIsLocked());
    EXPECT_EQ(ThreadTempGetFree(), 128u - 24u);
    EXPECT_EQ(ThreadTempAlloc(8, 8), mBuffer + 24);
}

TEST_F(ThreadScratchThreadedTest, ReleaseClearsEverything)
{
    Use(64);
    ASSERT_NE(ThreadTempAlloc(8, 8), nullptr);
    ThreadTempLock();
    ThreadTempRelease();
    EXPECT_EQ(mContext->scratch.buffer, nullptr);
    EXPECT_EQ(mContext->scratch.size, 0u);
    EXPECT_EQ(ThreadTempGetMark(), 0u);
    EXPECT_FALSE(ThreadTempIsLocked());
    EXPECT_EQ(ThreadTempLock(), nullptr);
    EXPECT_EQ(ThreadTempAlloc(1, 1), nullptr);
}

TEST_F(ThreadScratchThreadedTest, CreateComesFromHeapGP2AlignedTo32AndOnlyOnce)
{
    Use(1000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mBuffer) % 32, 0u);
    EXPECT_EQ(MainHeap::GetBlockSize(mBuffer), 1000u);
    ThreadTempCreate(5000); // the thread already has a buffer
    EXPECT_EQ(mContext->scratch.buffer, mBuffer);
    EXPECT_EQ(mContext->scratch.size, 1000u);
}

TEST_F(ThreadScratchThreadedTest, FailedCreateLeavesNoBuffer)
{
    Use(64);
    ThreadTempRelease();
    os::PrivateHeapInjectFailures(1);
    ThreadTempCreate(4096);
    os::PrivateHeapInjectFailures(0);
    EXPECT_EQ(mContext->scratch.buffer, nullptr);
    EXPECT_EQ(mContext->scratch.size, 0u);
    EXPECT_EQ(ThreadTempAlloc(1, 1), nullptr);
    ThreadTempCreate(0); // not positive: nothing
    EXPECT_EQ(mContext->scratch.buffer, nullptr);
}

TEST_F(ThreadScratchThreadedTest, TempBufferPrefersScratchAndFallsBackToTheHeap)
{
    Use(256);
    const uint32_t mark = ThreadTempGetMark();
    {
        TempBuffer small;
        void* block = small.Allocate(100, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(small.IsFromHeap());
        EXPECT_EQ(block, mBuffer + mark);
        EXPECT_EQ(small.GetSize(), 100);
        EXPECT_EQ(small.Allocate(10, 4), nullptr); // already holds a block

        TempBuffer large;
        void* heapBlock = large.Allocate(1000, 64);
        ASSERT_NE(heapBlock, nullptr);
        EXPECT_TRUE(large.IsFromHeap());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(heapBlock) % 64, 0u);
        EXPECT_EQ(MainHeap::GetBlockSize(heapBlock), 1000u);
    }
    EXPECT_EQ(ThreadTempGetMark(), mark);

    TempBuffer none;
    EXPECT_EQ(none.Allocate(0, 4), nullptr);
    EXPECT_EQ(none.Allocate(-5, 4), nullptr);
    none.Free();
}

TEST_F(ThreadScratchThreadedTest, TempBufferHeapFallbackMarksTheConsoleAsWarningWithoutText)
{
    Use(64);
    ConsoleBase* previous = GetEngineConsole();
    ConsoleBase console;
    SetEngineConsole(&console);
    console.SetLevelAndCategory(LogLevel::Ordinary, "Stream");
    {
        TempBuffer scratch;
        ASSERT_NE(scratch.Allocate(32, 4), nullptr);
        EXPECT_FALSE(scratch.IsFromHeap());
        EXPECT_EQ(console.GetLevel(), LogLevel::Ordinary); // the scratch path leaves the console alone
        EXPECT_STREQ(console.GetCategory(), "Stream");
    }
    {
        TempBuffer heap;
        ASSERT_NE(heap.Allocate(128, 4), nullptr);
        EXPECT_TRUE(heap.IsFromHeap());
        EXPECT_EQ(console.GetLevel(), LogLevel::Warning);
        EXPECT_EQ(console.GetCategory(), nullptr);
        ASSERT_NE(console.GetHistory().GetCurrentLine(), nullptr);
        EXPECT_STREQ(console.GetHistory().GetCurrentLine()->GetText(), ""); // and writes no text
    }
    SetEngineConsole(previous);
}

TEST_F(ThreadScratchThreadedTest, FastTempAllocatorUsesTheScratchWithAlignment4)
{
    Use(64);
    QXFastTempAllocator fast;
    ThreadTempSetMark(1);
    void* block = fast.Allocate(20);
    EXPECT_EQ(block, mBuffer + 4);
    fast.Free(block);
    EXPECT_EQ(ThreadTempGetMark(), 24u); // Free gives nothing back; the mark does
    EXPECT_EQ(fast.Allocate(41), nullptr);

    QXNullAllocator none;
    EXPECT_EQ(none.Allocate(1), nullptr);
    EXPECT_EQ(none.Allocate(0), nullptr);
    none.Free(nullptr);

    QXHeapAllocator heap;
    void* heapBlock = heap.Allocate(30);
    ASSERT_NE(heapBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heapBlock) % 16, 0u);
    heap.Free(heapBlock);
    heap.Free(nullptr);
}

TEST(ThreadScratchWithoutContextThreaded, EverythingIsNeutral)
{
    GetThreadContext(); // the test's own thread is registered first
    bool allNeutral = false;
    std::thread outsider([&] {
        allNeutral = GetThreadContext() == nullptr && ThreadTempAlloc(8, 8) == nullptr && ThreadTempGetMark() == 0 &&
                     ThreadTempGetFree() == 0 && ThreadTempLock() == nullptr && !ThreadTempIsLocked();
        ThreadTempSetMark(5);
        ThreadTempUnlock();
        ThreadTempCreate(64);
        allNeutral = allNeutral && ThreadTempAlloc(8, 8) == nullptr;
        TempBuffer buffer;
        allNeutral = allNeutral && buffer.Allocate(32, 8) != nullptr && buffer.IsFromHeap();
    });
    outsider.join();
    EXPECT_TRUE(allNeutral);
}

} // namespace
