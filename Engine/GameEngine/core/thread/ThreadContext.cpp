#include "core/thread/ThreadContext.h"

#include "core/memory/ThreadTempAlloc.h"
#include "core/text/BoundedText.h"
#include "os/CriticalSection.h"
#include "os/Thread.h"
#include "os/TlsSlot.h"

#include <atomic>
#include <new>
#include <pthread.h>

namespace
{

using ThreadContexts::kBorrowRecordCount;

// All of this is constant-initialised: static constructors elsewhere may reach the context system
// before this file's dynamic initialisers would run.
ThreadSlotDestructor gSlotDestructors[ThreadContext::kValueSlotCount] = {};
ThreadContext gMainContext;
uint64_t gMainThreadId = 0;
// The number of the registration in force, 0 while the system is unregistered. Each registration
// takes the next number, so a thread's view of an earlier one can be told apart without visiting it.
std::atomic<uint64_t> gRegistration{0};
uint64_t gLastRegistration = 0; // under gRegisterMutex
pthread_mutex_t gRegisterMutex = PTHREAD_MUTEX_INITIALIZER;
os::TlsSlot gTls;

// The calling thread's context as it was last set in its slot, and the registration that was in
// force then. The slot stays the record of each thread's context; this copy is what a look-up reads
// first, being one load from the thread's own block (constant-initialised and trivially
// destructible, so no wrapper call and nothing to run at thread end). A stamp of an earlier
// registration means the slot it copied is gone: the look-up reads the slot again.
struct ThreadContextCache
{
    ThreadContext* context;
    uint64_t registration;
};
constinit thread_local ThreadContextCache tContextCache{nullptr, 0};

// The borrow table.
alignas(CriticalSection) unsigned char gTableLockStorage[sizeof(CriticalSection)];
CriticalSection* gTableLock = nullptr;
ThreadContext gBorrowed[kBorrowRecordCount];
// Records [0, gBorrowedLent) have been lent out at some time in this process; the others still hold
// their zero-filled initial state. A record takes a page or more, so registering the main thread
// resets only those: writing the whole table afresh made every start touch all 32 of them.
int32_t gBorrowedLent = 0;
int32_t gLinks[kBorrowRecordCount] = {};
int32_t gFreeHead = -1;
int32_t gLiveHead = -1;
// The thread each live record is lent to. A thread's slot may still point at a record that another
// thread has returned to the table; the owner check makes it read as "no context" then.
std::atomic<uint64_t> gBorrowOwner[kBorrowRecordCount] = {};

int32_t BorrowedIndex(const ThreadContext* context)
{
    if (context < &gBorrowed[0] || context >= &gBorrowed[kBorrowRecordCount])
        return -1;
    return static_cast<int32_t>(context - &gBorrowed[0]);
}

// Every change of a thread's context goes through here, so the copy never disagrees with the slot.
void SetSlot(ThreadContext* context)
{
    gTls.Set(context);
    tContextCache = {context, gRegistration.load(std::memory_order_relaxed)};
}

// A borrowed record the calling thread no longer owns (another thread returned it, and it may be
// lent again) reads as no context, and the thread's slot lets go of it.
ThreadContext* OwnedContext(ThreadContext* context)
{
    const int32_t borrowed = BorrowedIndex(context);
    if (borrowed >= 0 && gBorrowOwner[borrowed].load(std::memory_order_acquire) != os::Thread::CurrentThreadId())
    {
        SetSlot(nullptr);
        return nullptr;
    }
    return context;
}

bool IsBorrowedRecord(const ThreadContext* context)
{
    return static_cast<uintptr_t>(reinterpret_cast<uintptr_t>(context) - reinterpret_cast<uintptr_t>(&gBorrowed[0])) <
           sizeof(gBorrowed);
}

// Called registered; the look-ups that the copy cannot answer alone.
[[gnu::noinline]] ThreadContext* CurrentContextSlow()
{
    const uint64_t registration = gRegistration.load(std::memory_order_relaxed);
    if (tContextCache.registration != registration)
    {
        // First look of this thread under this registration: the slot holds what was set, if anything.
        tContextCache = {static_cast<ThreadContext*>(gTls.Get()), registration};
    }
    return OwnedContext(tContextCache.context);
}

} // namespace

namespace ThreadContexts
{

void SetCurrent(ThreadContext* context)
{
    RegisterMainThread();
    SetSlot(context);
}

void Prepare(ThreadContext& context)
{
    context.scratch = ThreadScratch{};
    for (uintptr_t& value : context.values)
        value = 0;
}

void RunSlotDestructors(ThreadContext& context)
{
    for (int32_t slot = 0; slot < ThreadContext::kValueSlotCount; ++slot)
    {
        const uintptr_t value = context.values[slot];
        ThreadSlotDestructor destructor = gSlotDestructors[slot];
        if (value != 0 && destructor != nullptr)
        {
            destructor(reinterpret_cast<void*>(value));
            context.values[slot] = 0;
        }
    }
}

void SetName(ThreadContext& context, const char* name)
{
    StrCopyBounded(context.name, name, sizeof(context.name));
}

void Shutdown()
{
    ThreadTempRelease();
    pthread_mutex_lock(&gRegisterMutex);
    if (gRegistration.load(std::memory_order_acquire) != 0)
    {
        RunSlotDestructors(gMainContext);
        ThreadTempRelease(gMainContext);
        gTableLock->Enter();
        for (int32_t i = gLiveHead; i != -1; i = gLinks[i])
        {
            RunSlotDestructors(gBorrowed[i]);
            ThreadTempRelease(gBorrowed[i]);
        }
        gFreeHead = -1;
        gLiveHead = -1;
        gTableLock->Leave();
        gTableLock->Delete();
        gTls.Free();
        gRegistration.store(0, std::memory_order_release);
    }
    pthread_mutex_unlock(&gRegisterMutex);
}

} // namespace ThreadContexts

void RegisterMainThread()
{
    if (gRegistration.load(std::memory_order_acquire) != 0)
        return;
    pthread_mutex_lock(&gRegisterMutex);
    if (gRegistration.load(std::memory_order_relaxed) == 0)
    {
        ThreadContexts::Prepare(gMainContext);
        gTls.Allocate();
        gTls.Set(&gMainContext);
        os::Thread::SetCurrentThreadName("Main");

        gMainContext.index = eThreadIndex_Main;
        gMainContext.flags |= kThreadFlag_MainThread;
        ThreadContexts::SetName(gMainContext, "MainThread");

        if (gTableLock == nullptr)
            gTableLock = new (gTableLockStorage) CriticalSection(CriticalSection::kDefaultSpinCount);
        else
            gTableLock->Initialize(CriticalSection::kDefaultSpinCount);

        // Records left live by an earlier run start over empty.
        for (int32_t i = 0; i < gBorrowedLent; ++i)
            gBorrowed[i] = ThreadContext{};
        for (int32_t i = 0; i < kBorrowRecordCount; ++i)
        {
            gBorrowOwner[i].store(0, std::memory_order_relaxed);
            gLinks[i] = i + 1 < kBorrowRecordCount ? i + 1 : -1;
        }
        gFreeHead = 0;
        gLiveHead = -1;

        gMainThreadId = os::Thread::CurrentThreadId();
        gRegistration.store(++gLastRegistration, std::memory_order_release);
        tContextCache = {&gMainContext, gLastRegistration};
    }
    pthread_mutex_unlock(&gRegisterMutex);
}

ThreadContext* GetThreadContext()
{
    // The look of every frame: registered, the copy of this registration, and a context the thread
    // owns for good (its own or none).
    const uint64_t registration = gRegistration.load(std::memory_order_acquire);
    const ThreadContextCache cache = tContextCache;
    if (registration != 0 && cache.registration == registration && !IsBorrowedRecord(cache.context)) [[likely]]
        return cache.context;
    RegisterMainThread();
    return CurrentContextSlow();
}

bool IsMainThread()
{
    RegisterMainThread();
    return os::Thread::CurrentThreadId() == gMainThreadId;
}

int32_t GetThreadIndex()
{
    const ThreadContext* context = GetThreadContext();
    return context != nullptr ? context->index : eThreadIndex_NoContext;
}

const char* GetThreadName()
{
    const ThreadContext* context = GetThreadContext();
    return context != nullptr ? context->name : "ExternalThread";
}

bool TestCurrentThreadFlags(uint32_t mask)
{
    const ThreadContext* context = GetThreadContext();
    return context != nullptr && (context->flags & mask) != 0;
}

void AddHostAllocFailure(int32_t bytes)
{
    if (ThreadContext* context = GetThreadContext())
        context->hostAllocFailureBytes += bytes;
}

void AddDeviceAllocFailure(int32_t bytes)
{
    if (ThreadContext* context = GetThreadContext())
        context->deviceAllocFailureBytes += bytes;
}

int32_t TakeHostAllocFailures()
{
    ThreadContext* context = GetThreadContext();
    if (context == nullptr)
        return 0;
    const int64_t bytes = context->hostAllocFailureBytes;
    context->hostAllocFailureBytes = 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(bytes)));
}

int64_t TakeDeviceAllocFailures()
{
    ThreadContext* context = GetThreadContext();
    if (context == nullptr)
        return 0;
    const int64_t bytes = context->deviceAllocFailureBytes;
    context->deviceAllocFailureBytes = 0;
    return bytes;
}

void SetThreadSlotDestructor(int32_t slotIndex, ThreadSlotDestructor destructor)
{
    if (slotIndex >= 0 && slotIndex < ThreadContext::kValueSlotCount)
        gSlotDestructors[slotIndex] = destructor;
}

bool AttachThreadContext()
{
    if (GetThreadContext() != nullptr)
        return false;
    gTableLock->Enter();
    const int32_t index = gFreeHead;
    if (index == -1)
    {
        gTableLock->Leave();
        return false; // every record is lent out: the thread stays without a context
    }
    gFreeHead = gLinks[index];
    if (index >= gBorrowedLent)
        gBorrowedLent = index + 1;
    ThreadContext& record = gBorrowed[index];
    ThreadContexts::Prepare(record);
    gLinks[index] = gLiveHead;
    gLiveHead = index;
    gBorrowOwner[index].store(os::Thread::CurrentThreadId(), std::memory_order_release);
    gTableLock->Leave();
    SetSlot(&record);
    return true;
}

void DetachThreadContext(ThreadContext* context)
{
    const int32_t index = BorrowedIndex(context);
    if (index < 0 || gRegistration.load(std::memory_order_acquire) == 0)
        return;
    gTableLock->Enter();
    int32_t* link = &gLiveHead;
    while (*link != -1 && *link != index)
        link = &gLinks[*link];
    if (*link == -1)
    {
        gTableLock->Leave();
        return;
    }
    *link = gLinks[index];
    ThreadContext& record = gBorrowed[index];
    ThreadContexts::RunSlotDestructors(record);
    ThreadTempRelease(record);
    record = ThreadContext{};
    gBorrowOwner[index].store(0, std::memory_order_release);
    gLinks[index] = gFreeHead;
    gFreeHead = index;
    gTableLock->Leave();
    if (gTls.Get() == context)
        SetSlot(nullptr);
}

bool CanThreadUseRenderDevice()
{
    const int32_t index = GetThreadIndex();
    if (index == eThreadIndex_Render)
        return true;
    // No separate render thread drives the device yet, so the main thread always may.
    return index == eThreadIndex_Main && IsMainThread();
}
