#include "core/thread/EventPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class EventPoolThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EventPool::Destroy();
        ASSERT_TRUE(EventPool::Create());
    }
    void TearDown() override { EventPool::Destroy(); }
};

void ExpectHandle(EventPoolHandle handle, uint16_t block, uint16_t event)
{
    EXPECT_EQ(handle.block, block);
    EXPECT_EQ(handle.event, event);
}

TEST_F(EventPoolThreadedTest, NewestBlockWithAFreeEventIsSearchedFirst)
{
    std::vector<EventPoolHandle> handles;
    for (int i = 0; i < 9; ++i)
        handles.push_back(EventPool::Acquire());
    for (int i = 0; i < 8; ++i)
        ExpectHandle(handles[i], 0, static_cast<uint16_t>(i));
    ExpectHandle(handles[8], 1, 0); // the ninth makes a second block

    EventPool::Release(handles[3]);
    ExpectHandle(handles[3], 0xFFFF, 0xFFFF);
    ExpectHandle(EventPool::Acquire(), 1, 1);
    for (uint16_t event = 2; event < 8; ++event)
        ExpectHandle(EventPool::Acquire(), 1, event);
    ExpectHandle(EventPool::Acquire(), 0, 3); // block 1 is full
}

TEST_F(EventPoolThreadedTest, MostRecentlyReleasedEventIsReusedFirst)
{
    EventPoolHandle a = EventPool::Acquire();
    EventPoolHandle b = EventPool::Acquire();
    EventPoolHandle c = EventPool::Acquire();
    EventPool::Release(a);
    EventPool::Release(c);
    ExpectHandle(EventPool::Acquire(), 0, 2);
    ExpectHandle(EventPool::Acquire(), 0, 0);
    ExpectHandle(EventPool::Acquire(), 0, 3);
    EventPool::Release(b);
}

TEST_F(EventPoolThreadedTest, ReleasingACopyOfAReleasedHandleChangesNothing)
{
    EventPoolHandle handle = EventPool::Acquire();
    EventPoolHandle copy = handle;
    EventPool::Release(handle);
    EventPool::Release(copy); // the same event a second time
    EXPECT_FALSE(copy.IsValid());
    const EventPoolHandle first = EventPool::Acquire();
    const EventPoolHandle second = EventPool::Acquire();
    ExpectHandle(first, 0, 0);
    ExpectHandle(second, 0, 1); // not event 0 again
}

TEST_F(EventPoolThreadedTest, SignalResetAndRelease)
{
    EventPoolHandle handle = EventPool::Acquire();
    ASSERT_TRUE(handle.IsValid());
    EXPECT_FALSE(EventPool::IsSignaled(handle));
    EXPECT_FALSE(EventPool::WaitFor(handle, 0));
    EventPool::Signal(handle);
    EXPECT_TRUE(EventPool::IsSignaled(handle));
    EXPECT_TRUE(EventPool::WaitFor(handle, 0));
    EventPool::Wait(handle); // signalled: returns at once
    EventPool::Reset(handle);
    EXPECT_FALSE(EventPool::IsSignaled(handle));

    EventPool::Signal(handle);
    const EventPoolHandle copy = handle;
    EventPool::Release(handle); // releasing resets the event
    EXPECT_FALSE(EventPool::IsSignaled(copy));
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(EventPoolThreadedTest, HandlesWithoutABlockAnswerSignalled)
{
    const EventPoolHandle cases[] = {{}, {5, 0}, {127, 7}, {0, 8}, {200, 1}};
    for (EventPoolHandle handle : cases)
    {
        EXPECT_TRUE(EventPool::IsSignaled(handle)) << handle.block << "/" << handle.event;
        EXPECT_TRUE(EventPool::WaitFor(handle, 0));
        EventPool::Wait(handle);
        EventPool::Signal(handle);
        EventPool::Reset(handle);
        EventPoolHandle released = handle;
        EventPool::Release(released);
        EXPECT_FALSE(released.IsValid());
    }
}

TEST_F(EventPoolThreadedTest, AllBlocksInUseGivesAnInvalidHandle)
{
    std::vector<EventPoolHandle> handles;
    for (int i = 0; i < EventPool::kMaxBlocks * EventPool::kEventsPerBlock; ++i)
    {
        handles.push_back(EventPool::Acquire());
        ASSERT_TRUE(handles.back().IsValid()) << i;
    }
    ExpectHandle(handles.back(), 127, 7);
    EventPoolHandle overflow = EventPool::Acquire();
    EXPECT_FALSE(overflow.IsValid());

    EventPool::Release(handles[42]);
    ExpectHandle(EventPool::Acquire(), 5, 2);
}

TEST(EventPoolLifetimeThreaded, NoPoolGivesInvalidHandles)
{
    EventPool::Destroy();
    EventPoolHandle handle = EventPool::Acquire();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(EventPool::WaitFor(handle, 0));
    EventPool::Release(handle);
    EXPECT_TRUE(EventPool::Create());
    EXPECT_TRUE(EventPool::Create()); // once made, Create does nothing
    EXPECT_TRUE(EventPool::Acquire().IsValid());
    EventPool::Destroy();
}

} // namespace
