#pragma once

// Engine start-up: gives the calling main thread its 4 MiB scratch buffer when it has none and
// publishes the default and async-heap allocator objects (GetDefaultAllocator, GetAsyncHeapAllocator).
void InitializeAllocators();
// Engine shutdown: destroys both allocator objects (their storage is static and is not freed) and
// clears the published pointers.
void ShutdownAllocators();
