#pragma once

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
    // The way in when the lock is held by another thread: spin, then sleep until woken.
    void EnterContended();

    // A plain (not recursive) lock word: recursion is counted here, which lets a spinning thread
    // see that the lock is held without writing to it. Taking a free lock and leaving one nobody
    // waits for are one atomic operation each, without a library call; a thread that has to block
    // sleeps on the word.
    enum : uint32_t
    {
        eFree = 0,
        eHeld = 1,
        eHeldWithSleepers = 2, // someone may be asleep: leaving wakes one
    };
    std::atomic<uint32_t> mState{eFree};
    std::atomic<uintptr_t> mOwner{0}; // token of the holding thread, 0 when free
    uint32_t mDepth = 0;              // written by the holder only
    uint32_t mSpinCount = kDefaultSpinCount;
    bool mInitialized = false;
};
