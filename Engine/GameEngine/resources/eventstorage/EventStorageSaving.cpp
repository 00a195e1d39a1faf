#include "resources/eventstorage/EventStorageSaving.h"

#include "core/jobs/JobScheduler.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/eventstorage/EventStorageBudget.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

void WaitForSaveToken(CallbackToken& token)
{
    CallbackQueues* queues = GetCallbackQueues();
    while (token.HasRecord())
    {
        if (queues != nullptr)
            queues->CancelToken(token, 0);
        // The completion lets go of the token; one that ran before (or no queues) leaves it here.
        token.Reset();
    }
}

uint64_t MeasureStoredBytes(void* pObj, MetaClassDescription* pType, Symbol streamName)
{
    Ptr<DataStream> memory = CreateNamedMemoryStream(streamName, nullptr);
    if (!memory)
        return 0;
    MetaStream stream;
    if (!stream.Attach(memory, eMetaStreamMode_Write, MetaStreamParams()))
        return 0;
    if (MetaSerializeObject(&stream, pObj, pType) != eMetaOp_Succeed)
    {
        stream.Close();
        return 0;
    }
    return stream.Close();
}

bool SaveEventResource(void* pObj, MetaClassDescription* pType, ResourceSaveRequest& request, CallbackToken& token,
                       CompletionCallback completion, EventStorageBudget* budget, const String& fileName)
{
    uint64_t size = 0;
    if (budget != nullptr)
    {
        size = MeasureStoredBytes(pObj, pType, Symbol("EventStorage::GetApproxSizeOnDisk()"));
        if (!budget->MakeRoom(fileName, size))
            return false;
    }
    WaitForSaveToken(token);
    // The write is finished by a stream job on the main thread's behalf; elsewhere, and where no
    // job workers run, it is finished here.
    bool saved = false;
    if (IsMainThread() && JobScheduler::Get() != nullptr && GetCallbackQueues() != nullptr)
        saved = SaveResourceToLocationAsync(pObj, pType, nullptr, &request, &token, completion);
    else
        saved = SaveResourceToLocation(pObj, pType, nullptr, &request) == eMetaOp_Succeed;
    if (saved && budget != nullptr)
        budget->RecordFile(fileName, size);
    return saved;
}
