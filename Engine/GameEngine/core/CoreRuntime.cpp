#include "core/CoreRuntime.h"

#include "core/memory/AllocatorSetup.h"
#include "core/memory/AsyncHeap.h"
#include "core/jobs/CallbackQueues.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/EventLogger.h"
#include "core/thread/EventPool.h"
#include "core/jobs/JobScheduler.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/diag/MessageRegistry.h"
#include "core/StaticConstants.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadPool.h"

#include <new>

namespace {

// The shutdown owner of the console; the engine-wide pointer is the one writers use.
ConsoleBase* gpConsoleOwner = nullptr;

} // namespace

bool InitializeCoreRuntime()
{
    // Referencing one of the core's constants keeps its static objects in every program that
    // starts the runtime.
    (void)&TelemetryFields::Assert;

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
