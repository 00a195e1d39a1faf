#include "os/CriticalSection.h"

#include "os/Sleep.h"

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
    mInitialized = pthread_mutex_init(&mMutex, nullptr) == 0;
    mOwner.store(0, std::memory_order_relaxed);
    mHeld.store(false, std::memory_order_relaxed);
    mDepth = 0;
    mSpinCount = spinCount;
}

void CriticalSection::Delete()
{
    if (!mInitialized)
        return;
    mInitialized = false;
    pthread_mutex_destroy(&mMutex);
}

void CriticalSection::TakeOwnership(uintptr_t self)
{
    mOwner.store(self, std::memory_order_relaxed);
    mHeld.store(true, std::memory_order_relaxed);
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
    for (uint32_t i = 0; i < mSpinCount; ++i)
    {
        // Test before trying: a held lock is only read, so the spinners do not pull its cache
        // line away from the holder.
        if (!mHeld.load(std::memory_order_relaxed) && pthread_mutex_trylock(&mMutex) == 0)
        {
            TakeOwnership(self);
            return;
        }
        os::CpuPause();
    }
    pthread_mutex_lock(&mMutex);
    TakeOwnership(self);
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
    if (pthread_mutex_trylock(&mMutex) != 0)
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
    mHeld.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
}
