#include "core/memory/AllocatorSetup.h"
#include "core/memory/AsyncHeap.h"
#include "streams/CachePageAllocator.h"

#include <gtest/gtest.h>

namespace {

// The heaps the streams draw on exist for the whole test run, as they do in the engine.
class StreamEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AsyncHeap::Create();
        InitializeAllocators();
        CachePageAllocator::Create();
    }
    void TearDown() override { CachePageAllocator::Destroy(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new StreamEnvironment);

} // namespace
