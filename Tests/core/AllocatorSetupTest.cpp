#include "core/memory/AllocatorSetup.h"
#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(AllocatorSetup, PublishesTheAllocatorsAndShutdownClearsThem)
{
    ShutdownAllocators();
    EXPECT_EQ(GetDefaultAllocator(), nullptr);
    EXPECT_EQ(GetAsyncHeapAllocator(), nullptr);

    InitializeAllocators();
    VHAllocator* allocator = GetDefaultAllocator();
    ASSERT_NE(allocator, nullptr);
    EXPECT_NE(GetAsyncHeapAllocator(), nullptr);
    EXPECT_NE(static_cast<void*>(allocator), static_cast<void*>(GetAsyncHeapAllocator()));

    void* block = allocator->Alloc(48, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(MainHeap::GetBlockSize(block), 48u);
    allocator->Free(block);
    EXPECT_EQ(allocator->Alloc(-1, 16), nullptr);

    // The objects live in static storage: shutting down must not hand that storage to the heap.
    const uint64_t before = MainHeap::GetAllocatedBytes();
    ShutdownAllocators();
    EXPECT_EQ(GetDefaultAllocator(), nullptr);
    EXPECT_EQ(GetAsyncHeapAllocator(), nullptr);
    EXPECT_EQ(MainHeap::GetAllocatedBytes(), before);
    ShutdownAllocators(); // twice is harmless

    InitializeAllocators(); // and the engine can start again
    EXPECT_NE(GetDefaultAllocator(), nullptr);
}

TEST(AllocatorSetup, GivesTheMainThreadA4MiBScratchBufferOnce)
{
    ThreadContext* context = GetThreadContext();
    ASSERT_NE(context, nullptr);
    const ThreadScratch saved = context->scratch;
    context->scratch = ThreadScratch{};

    InitializeAllocators();
    EXPECT_NE(context->scratch.buffer, nullptr);
    EXPECT_EQ(context->scratch.size, 4194304u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(context->scratch.buffer) % 32, 0u);
    uint8_t* first = context->scratch.buffer;
    InitializeAllocators();
    EXPECT_EQ(context->scratch.buffer, first);

    MainHeapFree(context->scratch.buffer);
    context->scratch = saved;
}

} // namespace
