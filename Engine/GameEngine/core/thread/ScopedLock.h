#pragma once

#include "os/CriticalSection.h"

// Scope guard for a lock the caller has ALREADY ENTERED: it enters nothing itself and leaves the
// held critical section when the scope ends. Usage:
//     mLock.Enter();
//     ScopedLock guard(&mLock);
//     ... every return path below leaves mLock ...
class ScopedLock
{
public:
    explicit ScopedLock(CriticalSection* enteredLock) : mLock(enteredLock) {}
    ~ScopedLock()
    {
        if (mLock != nullptr)
            mLock->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* mLock;
};
