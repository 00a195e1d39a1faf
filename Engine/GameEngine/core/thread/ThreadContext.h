#pragma once

#include <cstdint>

// Per-thread scratch buffer state (see ThreadTempAlloc.h).
struct ThreadScratch
{
    uint8_t* buffer = nullptr; // null when the thread has none
    uint64_t size = 0;         // bytes
    uint64_t offset = 0;       // bytes in use; marks are its low 32 bits
    uint8_t locked = 0;        // the free area is handed to one caller
};

// The record every thread that runs engine code owns, reached through one thread-local slot.
struct ThreadContext
{
    static constexpr int32_t kValueSlotCount = 512;
    static constexpr int32_t kNameCapacity = 32; // 31 characters and the NUL
    static constexpr int32_t kTextRingSize = 64;

    int32_t index = 0;  // see ThreadIndex
    uint32_t flags = 0; // bit 0: main thread; other bits as the starter gave them
    uintptr_t values[kValueSlotCount] = {};
    char name[kNameCapacity] = {};
    ThreadScratch scratch;
    int64_t hostAllocFailureBytes = 0;
    int64_t deviceAllocFailureBytes = 0;
    // The rotating text buffer of AsString.
    uint64_t textRingCursor = 0;
    char textRing[kTextRingSize] = {};
};

// Thread indices.
enum ThreadIndex : int32_t
{
    eThreadIndex_Main = 0, // also every borrowed context
    eThreadIndex_Render = 1,
    eThreadIndex_Other = -1, // job-scheduler and thread-pool workers; the ThreadParams default
    eThreadIndex_Audio = -2,
    eThreadIndex_NoContext = -3, // what GetThreadIndex answers for a thread without a context
};

constexpr uint32_t kThreadFlag_MainThread = 1;

// Called with a slot's value when the context is released or its thread ends.
using ThreadSlotDestructor = void (*)(void* value);

// Context access. Every accessor registers the main thread first, so the first thread to touch the
// system becomes the main thread.
void RegisterMainThread();
ThreadContext* GetThreadContext();
bool IsMainThread();
int32_t GetThreadIndex();
// True where the calling thread may drive the render device: on the render thread, and on the
// main thread unless the device is driven by a separate render thread that has not handed it
// over. The render layer answers its own question with this.
bool CanThreadUseRenderDevice();
const char* GetThreadName(); // "ExternalThread" without a context
bool TestCurrentThreadFlags(uint32_t mask);

void AddHostAllocFailure(int32_t bytes);
void AddDeviceAllocFailure(int32_t bytes);
int32_t TakeHostAllocFailures();
int64_t TakeDeviceAllocFailures();

void SetThreadSlotDestructor(int32_t slotIndex, ThreadSlotDestructor destructor);

// Lends the calling thread a context from the table of 32 when it has none. True only when a context
// was attached; false when the thread already had one or every record is in use.
bool AttachThreadContext();
// Returns a borrowed context to the table (any thread may call it); the owner loses its pointer.
// Anything that is not a live borrowed record, null included, is ignored.
void DetachThreadContext(ThreadContext* context);

namespace ThreadContexts
{

constexpr int32_t kBorrowRecordCount = 32;

// Releases the calling thread's scratch buffer, runs the slot destructors of the main context and of
// every borrowed one, and unregisters the system (the next accessor registers again).
void Shutdown();

// For thread starters: makes context the calling thread's context (null clears it).
void SetCurrent(ThreadContext* context);
// Clears scratch state and value slots of a context that is about to be used.
void Prepare(ThreadContext& context);
// Calls the registered destructor of every non-empty slot that has one, and empties those slots.
void RunSlotDestructors(ThreadContext& context);
// Copies name into the context, keeping at most 31 characters.
void SetName(ThreadContext& context, const char* name);

} // namespace ThreadContexts
