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

void CriticalSection::Initialize(uint32_t spinCount)
{
    if (mInitialized)
        return;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    mInitialized = pthread_mutex_init(&mMutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    mSpinCount = spinCount;
}

void CriticalSection::Delete()
{
    if (!mInitialized)
        return;
    mInitialized = false;
    pthread_mutex_destroy(&mMutex);
}

void CriticalSection::Enter()
{
    if (!mInitialized)
        return;
    for (uint32_t i = 0; i < mSpinCount; ++i)
    {
        if (pthread_mutex_trylock(&mMutex) == 0)
            return;
        os::CpuPause();
    }
    pthread_mutex_lock(&mMutex);
}

bool CriticalSection::TryEnter()
{
    return mInitialized && pthread_mutex_trylock(&mMutex) == 0;
}

void CriticalSection::Leave()
{
    if (mInitialized)
        pthread_mutex_unlock(&mMutex);
}
