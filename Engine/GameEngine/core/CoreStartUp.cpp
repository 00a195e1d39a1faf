#include "core/CoreStartUp.h"

#include "core/StaticConstants.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/EventLogger.h"
#include "core/diag/MessageRegistry.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/memory/AllocatorSetup.h"
#include "core/memory/AsyncHeap.h"
#include "core/memory/VHAllocator.h"
#include "core/thread/EventPool.h"
#include "core/thread/ThreadContext.h"
#include "core/thread/ThreadPool.h"

#include <new>

namespace
{

// The console the console row made; the engine-wide pointer is the one writers use.
ConsoleBase* gpConsoleOwner = nullptr;

} // namespace

namespace CoreStartUp
{

bool StartAllocators()
{
    // Referencing one of the core's constants keeps its static objects in every program that
    // starts the engine.
    (void)&TelemetryFields::Assert;
    InitializeAllocators();
    return GetDefaultAllocator() != nullptr;
}

void StopAllocators()
{
    ShutdownAllocators();
}

bool StartEventPool()
{
    return EventPool::Create();
}

void StopEventPool()
{
    EventPool::Destroy();
}

bool StartMainThread()
{
    RegisterMainThread();
    return IsMainThread();
}

void StopMainThread()
{
    ThreadContexts::Shutdown();
}

bool StartAsyncHeap()
{
    return AsyncHeap::Create();
}

void StopAsyncHeap()
{
    AsyncHeap::Destroy();
}

bool StartTelemetry()
{
    EventLogger::Initialize();
    return EventLogger::IsInitialized();
}

void StopTelemetry()
{
    EventLogger::Shutdown();
}

bool StartConsole()
{
    if (gpConsoleOwner == nullptr)
    {
        gpConsoleOwner = new (std::nothrow) ConsoleBase;
        SetEngineConsole(gpConsoleOwner);
    }
    return gpConsoleOwner != nullptr;
}

void StopConsole()
{
    delete gpConsoleOwner; // clears the engine-wide pointer too
    gpConsoleOwner = nullptr;
}

bool StartThreadPool()
{
    CreateHttpThreadPool();
    return ThreadPool::Get(0) != nullptr;
}

void StopThreadPool()
{
    DestroyHttpThreadPool();
}

bool StartJobScheduler()
{
    return JobScheduler::Create();
}

void StopJobScheduler()
{
    JobScheduler::Destroy();
}

bool StartCallbackQueues()
{
    return CallbackQueues::Create();
}

void StopCallbackQueues()
{
    // Work already finished still reports to its owners before the queues go away.
    if (CallbackQueues* queues = GetCallbackQueues())
        queues->Drain(0);
    CallbackQueues::Destroy();
}

bool StartQueuedActions()
{
    MTQueuedActionQueue::Initialize();
    return true;
}

void StopQueuedActions()
{
    MTQueuedActionQueue::Shutdown();
}

bool StartMessages()
{
    MessageRegistry::Create();
    return MessageRegistry::Exists();
}

void StopMessages()
{
    MessageRegistry::Destroy();
}

} // namespace CoreStartUp
