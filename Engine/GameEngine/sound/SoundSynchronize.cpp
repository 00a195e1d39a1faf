#include "sound/SoundSynchronize.h"

#include "core/text/Symbol.h"
#include "os/CriticalSection.h"
#include "sound/MessageRoundTrip.h"

#include <cstring>
#include <new>

CriticalSection* RequestSynchronize(MessageQueue& queue, SyncEvent* wake)
{
    auto* lock = new (std::nothrow) CriticalSection(CriticalSection::kDefaultSpinCount);
    if (lock == nullptr)
        return nullptr;
    lock->Enter();
    RoundTrip<bool>(queue, wake, Symbol("Synchronize"), &lock, sizeof(lock), false);
    return lock;
}

void ReleaseSynchronize(CriticalSection* lock)
{
    if (lock != nullptr)
        lock->Leave();
}

void HandleSynchronize(void*, const uint8_t* payload)
{
    CriticalSection* lock = nullptr;
    std::memcpy(&lock, payload + 8, sizeof(lock));
    WriteReply(payload, true);
    if (lock == nullptr)
        return;
    lock->Enter();
    lock->Leave();
    delete lock;
}
