#pragma once

// Start-up and shutdown of the core runtime's services, in the engine's order. Start-up: the
// allocators, the event pool, main-thread registration, the telemetry registry, the engine console,
// the worker services, the asynchronous heap, the queued actions and the message registry.
// Shutdown runs the mirror image: the message registry goes first and the allocators last.
//
// False when a step could not be completed (memory ran out); the steps already done stay, and
// ShutdownCoreRuntime undoes them. The console that start-up makes is the engine console
// (GetEngineConsole); shutdown deletes it.
bool InitializeCoreRuntime();
void ShutdownCoreRuntime();
