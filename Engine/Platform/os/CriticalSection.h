#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

// A recursive lock. The owning thread may enter it again; it is free once every Enter has been
// matched by a Leave. Before blocking, Enter retries for up to the spin count, so that short
// critical regions do not put the caller to sleep. The engine creates every lock with a spin
// count of 4000.
class CriticalSection
{
public:
    static constexpr uint32_t kDefaultSpinCount = 4000;

    explicit CriticalSection(uint32_t spinCount = kDefaultSpinCount);
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Makes the lock usable again after Delete (does nothing while it is usable).
    void Initialize(uint32_t spinCount = kDefaultSpinCount);
    // Destroys the lock. Enter, TryEnter and Leave do nothing until Initialize is called again.
    void Delete();
    bool IsInitialized() const { return mInitialized; }

    void Enter();
    bool TryEnter();
    void Leave();

private:
    void TakeOwnership(uintptr_t self);

    // A plain (not recursive) mutex: recursion is counted here, which lets a spinning thread see
    // that the lock is held without writing to it.
    pthread_mutex_t mMutex;
    std::atomic<uintptr_t> mOwner{0}; // token of the holding thread, 0 when free
    std::atomic<bool> mHeld{false};
    uint32_t mDepth = 0; // written by the holder only
    uint32_t mSpinCount = kDefaultSpinCount;
    bool mInitialized = false;
};
