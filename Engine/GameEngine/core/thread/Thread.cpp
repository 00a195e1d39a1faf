#include "core/thread/Thread.h"

#include "core/memory/ThreadTempAlloc.h"

#include <atomic>
#include <new>

// What the running thread and its Thread object share.
struct ThreadShared
{
    std::atomic<int32_t> references{1};
    ThreadContext context;
    ThreadParams params;
};

namespace
{

void ReleaseShared(ThreadShared* shared)
{
    if (shared != nullptr && shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete shared;
}

void ThreadEntry(void* argument)
{
    ThreadShared* shared = static_cast<ThreadShared*>(argument);
    ThreadContext& context = shared->context;
    const ThreadParams& params = shared->params;

    ThreadContexts::SetCurrent(&context);
    context.index = params.index;
    context.flags = params.flags;
    ThreadContexts::SetName(context, params.name.c_str());
    if (params.scratchSize > 0)
        ThreadTempCreate(context, params.scratchSize); // nothing when the starter made it

    if (params.entry != nullptr)
        params.entry(params.userData);

    ThreadContexts::RunSlotDestructors(context);
    ThreadTempRelease(context);
    ThreadContexts::SetCurrent(nullptr);
    ReleaseShared(shared);
}

} // namespace

Thread::~Thread()
{
    ReleaseShared(mShared);
}

ThreadContext& Thread::GetContext()
{
    return mShared->context;
}

const ThreadParams& Thread::GetParams() const
{
    return mShared->params;
}

void Thread_Win::Join()
{
    mHandle.Join();
}

Thread* StartThread(const ThreadParams& params)
{
    ThreadShared* shared = new (std::nothrow) ThreadShared;
    if (shared == nullptr)
        return nullptr;
    shared->params = params;
    if (!params.name.empty() && shared->params.name.empty())
    {
        delete shared; // the name could not be copied
        return nullptr;
    }
    ThreadContexts::Prepare(shared->context);
    // The scratch buffer is taken here, on the starting thread, and the new thread finds it made:
    // the C library gives each thread's first allocation an arena of its own (a mapping and its
    // header pages), which a thread that never allocates later is thus spared.
    if (params.scratchSize > 0)
        ThreadTempCreate(shared->context, params.scratchSize);

    Thread_Win* thread = new (std::nothrow) Thread_Win(shared);
    if (thread == nullptr)
    {
        ThreadTempRelease(shared->context);
        delete shared;
        return nullptr;
    }
    // The running thread holds its own reference from its start until its end.
    shared->references.fetch_add(1, std::memory_order_relaxed);
    const size_t stackSize = params.stackSize > 0 ? static_cast<size_t>(params.stackSize) : 0;
    if (!thread->mHandle.CreateSuspended(&ThreadEntry, shared, stackSize))
    {
        shared->references.fetch_sub(1, std::memory_order_relaxed);
        ThreadTempRelease(shared->context);
        delete thread;
        return nullptr;
    }
    if (!params.name.empty())
        thread->mHandle.SetName(params.name.c_str());
    thread->mHandle.Resume();
    return thread;
}
