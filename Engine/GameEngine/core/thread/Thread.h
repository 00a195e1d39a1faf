#pragma once

#include "core/text/String.h"
#include "core/thread/ThreadContext.h"
#include "os/Thread.h"

#include <cstdint>

// The start record of an engine thread, with the defaults every starter begins from.
struct ThreadParams
{
    String name; // context name (31 characters kept) and platform name
    void (*entry)(void* userData) = nullptr;
    void* userData = nullptr;
    int32_t index = -1;         // copied into the context's index
    uint32_t flags = 0;         // copied into the context's flags
    int32_t threadClass = 0;    // carried, not applied
    int32_t stackSize = 8192;   // bytes; raised to the platform minimum
    int32_t scratchSize = 8192; // scratch buffer bytes; 0 means none
    int32_t processor = -1;     // carried, not applied
};

struct ThreadShared;

// An engine thread. The running thread and this object share its context and parameters; whichever
// lets go last frees them, so destroying the object before the thread ends is safe. Destroying it
// neither stops nor joins the thread.
class Thread
{
public:
    virtual ~Thread();
    // Returns when the thread's entry has returned.
    virtual void Join() = 0;

    ThreadContext& GetContext();
    const ThreadParams& GetParams() const;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

protected:
    explicit Thread(ThreadShared* shared) : mShared(shared) {}
    ThreadShared* mShared;
};

class Thread_Win : public Thread
{
public:
    explicit Thread_Win(ThreadShared* shared) : Thread(shared) {}
    ~Thread_Win() override = default;
    void Join() override;

private:
    friend Thread* StartThread(const ThreadParams& params);
    os::Thread mHandle;
};

// Creates and starts a thread; null when it could not be created. The caller owns the result.
Thread* StartThread(const ThreadParams& params);
