#include "core/ConsoleBase.h"
#include "core/CoreRuntime.h"
#include "core/EventLog.h"
#include "core/EventLogger.h"
#include "core/EventPool.h"
#include "core/MessageRegistry.h"
#include "core/ThreadContext.h"
#include "core/VHAllocator.h"

#include <gtest/gtest.h>

namespace {

class CountingLog : public EventLog
{
public:
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        lastId = event->mEventID;
        ++events;
        return 1;
    }
    int32_t events = 0;
    int32_t lastId = 0;
};

void DeliverOneEvent()
{
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(Symbol("Time"), int32_t{1}, 10, eEventMode_Collect);
    EventLogger::EndEvent();
}

TEST(CoreRuntimeTest, StartsAndStopsEveryServiceAndCanRestart)
{
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(InitializeCoreRuntime()) << "run " << run;
        EXPECT_TRUE(IsMainThread());
        EXPECT_NE(GetDefaultAllocator(), nullptr);
        EXPECT_TRUE(EventLogger::IsInitialized());
        EXPECT_TRUE(MessageRegistry::Exists());
        ConsoleBase* console = GetCoreRuntimeConsole();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(GetEngineConsole(), console);
        const EventPoolHandle handle = EventPool::Acquire();
        EXPECT_TRUE(handle.IsValid());
        EventPoolHandle released = handle;
        EventPool::Release(released);

        {
            CountingLog log;
            DeliverOneEvent();
            EXPECT_EQ(log.events, 1);
            EXPECT_EQ(log.lastId, 1); // a fresh registry numbers from 1 on every start
        }
        MessageRegistry::ReportFormat(0, "once per start");
        MessageRegistry::ReportFormat(0, "once per start");
        EXPECT_EQ(MessageRegistry::GetMessageCount(), 1);
        ConsolePrintf("run %d\n", run);

        // Starting again while running changes nothing.
        EXPECT_TRUE(InitializeCoreRuntime());
        EXPECT_EQ(GetCoreRuntimeConsole(), console);

        ShutdownCoreRuntime();
        EXPECT_EQ(GetCoreRuntimeConsole(), nullptr);
        EXPECT_EQ(GetEngineConsole(), nullptr);
        EXPECT_FALSE(EventLogger::IsInitialized());
        EXPECT_FALSE(MessageRegistry::Exists());
        EXPECT_EQ(GetDefaultAllocator(), nullptr);
        EXPECT_FALSE(EventPool::Acquire().IsValid());
        ConsolePrintf("after shutdown %d\n", run); // nowhere to go, nothing breaks
    }
}

} // namespace
