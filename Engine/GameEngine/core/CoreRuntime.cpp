#include "core/CoreRuntime.h"

#include "core/AllocatorSetup.h"
#include "core/AsyncHeap.h"
#include "core/ConsoleBase.h"
#include "core/EventLogger.h"
#include "core/EventPool.h"
#include "core/MessageRegistry.h"
#include "core/StaticConstants.h"
#include "core/ThreadContext.h"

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

    // Worker services start here, in this order: the "HTTP" thread pool, the job scheduler and
    // the completion callback queues.

    ok = AsyncHeap::Create() && ok;

    // The queued-action queues start here, before the message registry.

    MessageRegistry::Create();
    ok = MessageRegistry::Exists() && ok;
    return ok;
}

void ShutdownCoreRuntime()
{
    // The queued-action queues shut down here, before the message registry.

    MessageRegistry::Destroy();

    // Worker services stop here, in this order: the pending completion callbacks of queue 0 are
    // forced to run, the callback queues are destroyed, then the job scheduler (workers joined),
    // then the thread pool (queue drained, workers joined).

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
