#include <gtest/gtest.h>

#include "core/memory/AllocatorSetup.h"
#include "core/memory/AsyncHeap.h"
#include "streams/CachePageAllocator.h"

namespace
{
// The heaps that streams draw on exist for the whole run, as they do in the engine.
class JsonEnvironment : public ::testing::Environment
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

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new JsonEnvironment);
} // namespace
