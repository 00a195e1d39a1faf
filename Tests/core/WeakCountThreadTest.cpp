// Weak counts change without atomics, so only the main thread may change them; debug builds stop a
// program that changes one on another thread.

#include "core/Assert.h"
#include "core/object/WeakPtr.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct WeakCountTarget : WeakPointerID
{
};

TEST(ThreadWeakCountThreadedTest, OnlyTheMainThreadMayChangeWeakCounts)
{
    EXPECT_TRUE(WeakPointerSlot::IsCountThread());
    bool otherThread = true;
    std::thread([&otherThread] { otherThread = WeakPointerSlot::IsCountThread(); }).join();
    EXPECT_FALSE(otherThread);
}

TEST(ThreadWeakCountThreadedTest, ACopyMadeOnAnotherThreadStopsDebugBuilds)
{
    WeakCountTarget target;
    WeakPtr<WeakCountTarget> weak(&target);
    ASSERT_EQ(weak.GetSlot()->mWeakCount, 1);
#if ENGINE_ASSERTS_ENABLED
    EXPECT_DEATH(std::thread([&weak] { WeakPtr<WeakCountTarget> copy(weak); }).join(), "IsCountThread");
#else
    GTEST_SKIP() << "assertions are compiled out of this build";
#endif
}
} // namespace
