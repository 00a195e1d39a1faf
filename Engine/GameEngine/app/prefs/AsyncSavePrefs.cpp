#include "app/prefs/AsyncSavePrefs.h"

#include "address/ResourceConcreteLocation.h"
#include "containers/DCArray.h"
#include "core/jobs/CallbackQueues.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/ResourceInfoRequest.h"

#include <new>

namespace
{
// One save in flight: the snapshot written and the token of its completion.
struct AsyncSavePrefsRecord
{
    PropertySet snapshot;
    CallbackToken token;
};

DCArray<AsyncSavePrefsRecord*>& GetPendingPrefsSaves()
{
    static DCArray<AsyncSavePrefsRecord*> sPending;
    return sPending;
}

int32_t FindPendingPrefsSave(const void* pSnapshot)
{
    DCArray<AsyncSavePrefsRecord*>& pending = GetPendingPrefsSaves();
    for (int32_t i = 0; i < pending.GetSize(); ++i)
        if (&pending[i]->snapshot == pSnapshot)
            return i;
    return -1;
}

// The write finished: the record leaves the list and goes.
void AsyncSavePrefsCompleted(void* pSnapshot)
{
    const int32_t index = FindPendingPrefsSave(pSnapshot);
    if (index < 0)
        return;
    AsyncSavePrefsRecord* record = GetPendingPrefsSaves()[index];
    GetPendingPrefsSaves().RemoveElement(index);
    delete record;
}
} // namespace

bool AsyncSavePrefs(const String& fileName, const Handle<PropertySet>& prefs)
{
    const Symbol name(fileName.c_str());
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(name);
    PropertySet* source = prefs.GetObject();
    if (!location || source == nullptr)
        return false;
    // Writes of one file by parallel jobs could land in any order; an earlier save finishes first,
    // so the file always ends with the latest snapshot.
    WaitForAsyncSavePrefs();
    AsyncSavePrefsRecord* record = new (std::nothrow) AsyncSavePrefsRecord();
    if (record == nullptr)
        return false;
    record->snapshot.ImportKeyValues(*source, false, false, Handle<PropertySet>(), true);
    ResourceSaveRequest request;
    request.mName = name;
    request.mpLocation = location;
    if (GetPendingPrefsSaves().Push(record) == nullptr)
    {
        delete record;
        return false;
    }
    if (!SaveResourceToLocationAsync(&record->snapshot, GetMetaClassDescription<PropertySet>(), nullptr, &request,
                                     &record->token, &AsyncSavePrefsCompleted))
    {
        GetPendingPrefsSaves().RemoveLast();
        delete record;
        return false;
    }
    return true;
}

int32_t GetAsyncSavePrefsCount()
{
    return GetPendingPrefsSaves().GetSize();
}

void WaitForAsyncSavePrefs()
{
    CallbackQueues* queues = GetCallbackQueues();
    DCArray<AsyncSavePrefsRecord*>& pending = GetPendingPrefsSaves();
    while (pending.GetSize() > 0)
    {
        // The completion deletes the record and its token: wait through a reference of our own.
        AsyncSavePrefsRecord* record = pending[0];
        CallbackToken token = record->token;
        if (queues != nullptr && token.HasRecord())
            queues->CancelToken(token, 0);
        // A completion that could never arrive (no queues) still lets the record go.
        if (pending.GetSize() > 0 && pending[0] == record)
            AsyncSavePrefsCompleted(&record->snapshot);
    }
}
