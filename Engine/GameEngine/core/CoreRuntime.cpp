#include "core/CoreRuntime.h"

#include "core/AllocatorSetup.h"
#include "core/AsyncHeap.h"
#include "core/CallbackQueues.h"
#include "core/ConsoleBase.h"
#include "core/EventLogger.h"
#include "core/EventPool.h"
#include "core/JobScheduler.h"
#include "core/MTQueuedActionQueue.h"
#include "core/MessageRegistry.h"
#include "core/StaticConstants.h"
#include "core/ThreadContext.h"
#include "core/ThreadPool.h"

#include <new>

namespace {

// The shutdown owner of the console; the engine-wide pointer is the one writers use.
ConsoleBase* gpConsoleOwner = nullptr;

} // namespace

bool InitializeCoreRuntime()
{
    // Referencing the root counter keeps the core's static objects in every program that starts
    // the runtime.
    (void)GetTopPerfCounter();

    bool ok = true;
    InitializeAllocators();
    ok = EventPool::Create() && ok;
    RegisterMainThread();
    EventLogger::Initialize();
    ok = EventLogger::IsInitialized() && ok;

    if (gpConsoleOwner == nullptr)
    {
        gpConsoleOwner = new (std::nothrow) ConsoleBase;
        SetEngineConsole(gpConsoleOwner);
    }
    ok = gpConsoleOwner != nullptr && ok;

    CreateHttpThreadPool();
    ok = ThreadPool::Get(0) != nullptr && ok;
    ok = JobScheduler::Create() && ok;
    ok = CallbackQueues::Create() && ok;

    ok = AsyncHeap::Create() && ok;

    MTQueuedActionQueue::Initialize();

    MessageRegistry::Create();
    ok = MessageRegistry::Exists() && ok;
    return ok;
}

void ShutdownCoreRuntime()
{
    MTQueuedActionQueue::Shutdown();
    MessageRegistry::Destroy();

    // Work already finished still reports to its owners before the queues go away.
    if (CallbackQueues* queues = GetCallbackQueues())
        queues->Drain(0);
    CallbackQueues::Destroy();
    JobScheduler::Destroy();
    DestroyHttpThreadPool();

    AsyncHeap::Destroy();

    delete gpConsoleOwner; // clears the engine-wide pointer too
    gpConsoleOwner = nullptr;

    EventLogger::Shutdown();
    ThreadContexts::Shutdown();
    EventPool::Destroy();
    ShutdownAllocators();
}

ConsoleBase* GetCoreRuntimeConsole()
{
    return gpConsoleOwner;
}
