#include "os/CriticalSection.h"

#include "os/Sleep.h"
#include "os/SystemInfo.h"

CriticalSection::CriticalSection(uint32_t spinCount)
{
    Initialize(spinCount);
}

CriticalSection::~CriticalSection()
{
    Delete();
}

namespace
{
// A distinct non-zero value per live thread: the address of a thread-local byte.
uintptr_t ThreadToken()
{
    static thread_local char sToken;
    return reinterpret_cast<uintptr_t>(&sToken);
}
} // namespace

void CriticalSection::Initialize(uint32_t spinCount)
{
    if (mInitialized)
        return;
    mState.store(eFree, std::memory_order_relaxed);
    mOwner.store(0, std::memory_order_relaxed);
    mDepth = 0;
    // On one processor the holder cannot run while a spinner looks: a contended lock sleeps at once.
    mSpinCount = os::HasOneProcessorOnly() ? 0 : spinCount;
    mInitialized = true;
}

void CriticalSection::Delete()
{
    mInitialized = false;
}

void CriticalSection::TakeOwnership(uintptr_t self)
{
    mOwner.store(self, std::memory_order_relaxed);
    mDepth = 1;
}

void CriticalSection::Enter()
{
    if (!mInitialized)
        return;
    const uintptr_t self = ThreadToken();
    // Only this thread stores its own token, so seeing it means this thread holds the lock.
    if (mOwner.load(std::memory_order_relaxed) == self)
    {
        ++mDepth;
        return;
    }
    uint32_t expected = eFree;
    if (!mState.compare_exchange_strong(expected, eHeld, std::memory_order_acquire, std::memory_order_relaxed))
        EnterContended();
    TakeOwnership(self);
}

void CriticalSection::EnterContended()
{
    for (uint32_t i = 0; i < mSpinCount; ++i)
    {
        // Test before trying: a held lock is only read, so the spinners do not pull its cache
        // line away from the holder.
        uint32_t expected = eFree;
        if (mState.load(std::memory_order_relaxed) == eFree &&
            mState.compare_exchange_strong(expected, eHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        os::CpuPause();
    }
    // Marks the lock as slept on before sleeping, so that the holder's Leave wakes a sleeper. A
    // thread that takes the lock this way keeps the mark (there may be other sleepers): at worst one
    // Leave wakes a thread that finds nothing to do.
    while (mState.exchange(eHeldWithSleepers, std::memory_order_acquire) != eFree)
        mState.wait(eHeldWithSleepers, std::memory_order_relaxed);
}

bool CriticalSection::TryEnter()
{
    if (!mInitialized)
        return false;
    const uintptr_t self = ThreadToken();
    if (mOwner.load(std::memory_order_relaxed) == self)
    {
        ++mDepth;
        return true;
    }
    uint32_t expected = eFree;
    if (!mState.compare_exchange_strong(expected, eHeld, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    TakeOwnership(self);
    return true;
}

void CriticalSection::Leave()
{
    if (!mInitialized || mOwner.load(std::memory_order_relaxed) != ThreadToken())
        return;
    if (--mDepth > 0)
        return;
    mOwner.store(0, std::memory_order_relaxed);
    if (mState.exchange(eFree, std::memory_order_release) == eHeldWithSleepers)
        mState.notify_one();
}
