#include "os/Thread.h"

#include "os/SystemInfo.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sched.h>
#include <unistd.h>

namespace os
{

namespace
{

// Thread stacks are reserved address space and only touched pages cost memory, so the floor is
// generous: libc, the sanitizers' larger frames and signal delivery all run on the thread's stack.
constexpr size_t kMinimumStackSize = 256 * 1024;

void CopyPlatformName(char (&out)[Thread::kMaxPlatformNameLength + 1], const char* name)
{
    size_t length = 0;
    while (length < Thread::kMaxPlatformNameLength && name[length] != '\0')
        ++length;
    std::memcpy(out, name, length);
    out[length] = '\0';
}

} // namespace

// The start gate, shared by the creator and the new thread; the last of the two to let go frees it.
struct Thread::Gate
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool open = false;
    bool run = false;
    std::atomic<int> references{2};
    ThreadStartRoutine routine = nullptr;
    void* argument = nullptr;
    // A name given before the thread runs: the thread takes it itself on its way to the routine,
    // which costs the system less than naming another thread.
    char name[kMaxPlatformNameLength + 1] = {};
};

namespace
{
// Gates whose last reference a started thread let go. A thread's first call into the C library's
// allocator, even a free, gives it an arena of its own (a mapping and its header pages), which a
// thread that never allocates otherwise need not have: so a started thread frees nothing, and the
// next thread start takes its gate from here.
pthread_mutex_t gRetiredGatesLock = PTHREAD_MUTEX_INITIALIZER;
void* gRetiredGates = nullptr; // each gate's first bytes link to the next

void* TakeGateMemory()
{
    pthread_mutex_lock(&gRetiredGatesLock);
    void* memory = gRetiredGates;
    if (memory != nullptr)
        std::memcpy(&gRetiredGates, memory, sizeof(void*));
    pthread_mutex_unlock(&gRetiredGatesLock);
    return memory != nullptr ? memory : std::malloc(sizeof(Thread::Gate));
}

void RetireGateMemory(void* memory)
{
    pthread_mutex_lock(&gRetiredGatesLock);
    std::memcpy(memory, &gRetiredGates, sizeof(void*));
    gRetiredGates = memory;
    pthread_mutex_unlock(&gRetiredGatesLock);
}
} // namespace

void Thread::ReleaseGate(Gate* gate, bool onStartedThread)
{
    if (gate->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        pthread_cond_destroy(&gate->condition);
        pthread_mutex_destroy(&gate->mutex);
        gate->~Gate();
        if (onStartedThread)
            RetireGateMemory(gate);
        else
            std::free(gate);
    }
}

void* Thread::Trampoline(void* opaque)
{
    Gate* gate = static_cast<Gate*>(opaque);
    pthread_mutex_lock(&gate->mutex);
    while (!gate->open)
        pthread_cond_wait(&gate->condition, &gate->mutex);
    const bool run = gate->run;
    if (run && gate->name[0] != '\0')
        pthread_setname_np(pthread_self(), gate->name);
    pthread_mutex_unlock(&gate->mutex);
    const ThreadStartRoutine routine = gate->routine;
    void* argument = gate->argument;
    ReleaseGate(gate, true);
    if (run && routine != nullptr)
        routine(argument);
    return nullptr;
}

size_t Thread::EffectiveStackSize(size_t requested)
{
    size_t minimum = kMinimumStackSize;
    const long platformMinimum = sysconf(_SC_THREAD_STACK_MIN);
    if (platformMinimum > 0 && static_cast<size_t>(platformMinimum) > minimum)
        minimum = static_cast<size_t>(platformMinimum);
    size_t size = requested < minimum ? minimum : requested;
    const size_t page = GetPageSize();
    return (size + page - 1) / page * page;
}

bool Thread::CreateSuspended(ThreadStartRoutine routine, void* argument, size_t stackSize, Policy policy)
{
    if (mValid)
        return false;
    void* memory = TakeGateMemory();
    if (memory == nullptr)
        return false;
    Gate* gate = new (memory) Gate;
    gate->routine = routine;
    gate->argument = argument;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
    {
        gate->references.store(1);
        ReleaseGate(gate, false);
        return false;
    }
    pthread_attr_setstacksize(&attr, EffectiveStackSize(stackSize));
    const bool created = pthread_create(&mThread, &attr, &Thread::Trampoline, gate) == 0;
    pthread_attr_destroy(&attr);
    if (!created)
    {
        gate->references.store(1);
        ReleaseGate(gate, false);
        return false;
    }
    mGate = gate;
    mValid = true;
    mResumed = false;
    // The thread waits at its gate until Resume: it runs nothing of its routine before this. (The
    // C library's thread attributes take only the real-time policies besides the normal one.)
    const sched_param none{};
    if (policy == Policy::Idle && pthread_setschedparam(mThread, SCHED_IDLE, &none) != 0)
    {
        LetGoUnresumed();
        return false;
    }
    return true;
}

void Thread::Resume()
{
    if (!mValid || mResumed)
        return;
    mResumed = true;
    pthread_mutex_lock(&mGate->mutex);
    mGate->open = true;
    mGate->run = true;
    pthread_cond_signal(&mGate->condition);
    pthread_mutex_unlock(&mGate->mutex);
    ReleaseGate(mGate, false);
    mGate = nullptr;
}

bool Thread::Join()
{
    if (!mValid)
        return false;
    if (!mResumed)
        return false; // a suspended thread would never finish
    const bool joined = pthread_join(mThread, nullptr) == 0;
    mValid = false;
    return joined;
}

Thread::~Thread()
{
    if (!mValid)
        return;
    if (!mResumed)
    {
        LetGoUnresumed();
        return;
    }
    pthread_detach(mThread);
    mValid = false;
}

void Thread::LetGoUnresumed()
{
    // Open the gate without running the routine, so the thread ends instead of waiting forever.
    pthread_mutex_lock(&mGate->mutex);
    mGate->open = true;
    mGate->run = false;
    pthread_cond_signal(&mGate->condition);
    pthread_mutex_unlock(&mGate->mutex);
    ReleaseGate(mGate, false);
    mGate = nullptr;
    pthread_detach(mThread);
    mValid = false;
}

bool Thread::SetName(const char* name)
{
    if (!mValid || name == nullptr)
        return false;
    char shortName[kMaxPlatformNameLength + 1];
    CopyPlatformName(shortName, name);
    if (!mResumed)
    {
        // Until it is resumed the thread runs nothing that could see its name.
        pthread_mutex_lock(&mGate->mutex);
        std::memcpy(mGate->name, shortName, sizeof(shortName));
        pthread_mutex_unlock(&mGate->mutex);
        return true;
    }
    return pthread_setname_np(mThread, shortName) == 0;
}

void Thread::SetCurrentThreadName(const char* name)
{
    if (name == nullptr)
        return;
    char shortName[kMaxPlatformNameLength + 1];
    CopyPlatformName(shortName, name);
    pthread_setname_np(pthread_self(), shortName);
}

uint64_t Thread::CurrentThreadId()
{
    return static_cast<uint64_t>(pthread_self());
}

} // namespace os
