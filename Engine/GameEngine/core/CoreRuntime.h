#pragma once

// Start-up and shutdown of the core runtime, in the engine's order: core's rows of the start-up
// table (allocators, event pool, main-thread registration, asynchronous heap) and then its service
// rows (telemetry registry, engine console, worker services, queued actions, message registry).
// Shutdown stops every started row of the engine's start-up table in the mirror order: the
// message registry goes first and the allocators last.
//
// False when a row could not start (memory ran out); the rows started before it stay, and
// ShutdownCoreRuntime stops them. The console that start-up makes is the engine console
// (GetEngineConsole); shutdown deletes it.
bool InitializeCoreRuntime();
void ShutdownCoreRuntime();
