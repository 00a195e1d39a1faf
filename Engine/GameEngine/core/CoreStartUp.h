#pragma once

// Core's rows of the start-up table.
//
// kCoreStartUpRows is what every program of the engine needs before it touches anything: the
// allocators, the event pool, the main thread's context (the thread that starts the engine is the
// main thread) and the asynchronous heap. Every layer above joins it (its rank is the lowest), and
// tests, benchmarks and fuzz targets start up to their layer through it.
//
// kCoreServiceStartUpRows are the services a running engine adds on top: the telemetry registry,
// the engine console, the worker services (the thread pool, the job scheduler over it, the
// completion queues that report finished work), the queued main-thread actions and the message
// registry. They start threads and global sinks that
// tests of single services set up themselves, so they are a table of their own, started by
// InitializeCoreRuntime and by the engine shell.

#include "core/StartUpTable.h"

namespace CoreStartUp
{

bool StartAllocators();
void StopAllocators();
bool StartEventPool();
void StopEventPool();
bool StartMainThread();
void StopMainThread();
bool StartAsyncHeap();
void StopAsyncHeap();

bool StartTelemetry();
void StopTelemetry();
bool StartConsole();
void StopConsole();
bool StartThreadPool();
void StopThreadPool();
bool StartJobScheduler();
void StopJobScheduler();
bool StartCallbackQueues();
void StopCallbackQueues();
bool StartQueuedActions();
void StopQueuedActions();
bool StartMessages();
void StopMessages();

} // namespace CoreStartUp

inline constexpr EngineStartUpRank kCoreStartUpRank = 10;

inline constexpr std::array kCoreOwnStartUpRows{
    EngineStartUpRow{"allocators", nullptr, &CoreStartUp::StartAllocators, &CoreStartUp::StopAllocators},
    EngineStartUpRow{"event pool", nullptr, &CoreStartUp::StartEventPool, &CoreStartUp::StopEventPool},
    EngineStartUpRow{"main thread", nullptr, &CoreStartUp::StartMainThread, &CoreStartUp::StopMainThread},
    EngineStartUpRow{"async heap", nullptr, &CoreStartUp::StartAsyncHeap, &CoreStartUp::StopAsyncHeap},
};
inline constexpr auto kCoreStartUpRows = JoinStartUpRows<kCoreStartUpRank, kCoreOwnStartUpRows>();

inline constexpr std::array kCoreServiceStartUpRows{
    EngineStartUpRow{"telemetry", nullptr, &CoreStartUp::StartTelemetry, &CoreStartUp::StopTelemetry},
    EngineStartUpRow{"console", nullptr, &CoreStartUp::StartConsole, &CoreStartUp::StopConsole},
    EngineStartUpRow{"thread pool", nullptr, &CoreStartUp::StartThreadPool, &CoreStartUp::StopThreadPool},
    EngineStartUpRow{"job scheduler", nullptr, &CoreStartUp::StartJobScheduler, &CoreStartUp::StopJobScheduler},
    EngineStartUpRow{"callback queues", nullptr, &CoreStartUp::StartCallbackQueues, &CoreStartUp::StopCallbackQueues},
    EngineStartUpRow{"queued actions", nullptr, &CoreStartUp::StartQueuedActions, &CoreStartUp::StopQueuedActions},
    EngineStartUpRow{"messages", nullptr, &CoreStartUp::StartMessages, &CoreStartUp::StopMessages},
};

inline bool StartUpToCore()
{
    return StartEngineUpTo(kCoreStartUpRows);
}
