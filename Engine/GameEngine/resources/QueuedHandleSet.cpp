#include "resources/QueuedHandleSet.h"

#include "os/CriticalSection.h"
#include "resources/HandleBase.h"

#include <set>
#include <utility>

namespace
{
// Entries keep a reference of their record while they are listed.
using Entry = std::pair<const MTQueuedActionQueue*, HandleObjectInfo*>;

CriticalSection& SetLock()
{
    static CriticalSection lock;
    return lock;
}

std::set<Entry>& Entries()
{
    static std::set<Entry> entries;
    return entries;
}
} // namespace

void QueuedHandleSet::Add(const MTQueuedActionQueue* pQueue, const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
        return;
    SetLock().Enter();
    try
    {
        if (Entries().insert(Entry(pQueue, record)).second)
            record->AddReference();
    }
    catch (const std::exception&)
    {
    }
    SetLock().Leave();
}

void QueuedHandleSet::Remove(const MTQueuedActionQueue* pQueue, const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    SetLock().Enter();
    const bool removed = record != nullptr && Entries().erase(Entry(pQueue, record)) != 0;
    SetLock().Leave();
    if (removed)
        record->ReleaseReference();
}

bool QueuedHandleSet::Has(const MTQueuedActionQueue* pQueue, const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    SetLock().Enter();
    const bool found = record != nullptr && Entries().count(Entry(pQueue, record)) != 0;
    SetLock().Leave();
    return found;
}
