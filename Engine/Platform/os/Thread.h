#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace os
{

using ThreadStartRoutine = void (*)(void* argument);

// A platform thread. It is created suspended: the new thread waits at a gate until Resume, so the
// creator can finish setting it up first. Destroying the object neither stops nor joins the
// thread; a thread that was never resumed is let go without running its routine.
class Thread
{
public:
    // Linux keeps 15 characters of a thread name (plus the terminating NUL).
    static constexpr size_t kMaxPlatformNameLength = 15;

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // An idle thread runs only when its processor has nothing else to run (the system's idle
    // policy), from its first instruction on, so it never takes a processor from another thread.
    // Without privileges it cannot be raised again: for threads that end after their work.
    enum class Policy
    {
        Normal,
        Idle,
    };

    // False when the thread could not be created (or this object already holds one).
    bool CreateSuspended(ThreadStartRoutine routine, void* argument, size_t stackSize, Policy policy = Policy::Normal);
    void Resume();
    // Waits until the routine has returned. False when there is no thread to join.
    bool Join();
    bool IsValid() const { return mValid; }

    // Gives the thread a name debuggers and tools show, cut to kMaxPlatformNameLength characters.
    bool SetName(const char* name);
    static void SetCurrentThreadName(const char* name);

    // Identifier of the calling thread, unique among the live threads of the process.
    static uint64_t CurrentThreadId();

    // The stack size a thread really gets for a request: at least the platform minimum, in whole pages.
    static size_t EffectiveStackSize(size_t requested);

    struct Gate; // the start gate the creator and the new thread share

private:
    static void* Trampoline(void* gate);
    // The last of the two to let go destroys the gate; the started thread keeps its memory for the
    // next thread start rather than free it.
    static void ReleaseGate(Gate* gate, bool onStartedThread);
    // Ends a thread that was never resumed without running its routine, and lets it go.
    void LetGoUnresumed();

    pthread_t mThread{};
    Gate* mGate = nullptr;
    bool mValid = false;
    bool mResumed = false;
};

} // namespace os
