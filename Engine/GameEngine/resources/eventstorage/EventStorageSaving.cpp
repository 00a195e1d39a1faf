#include "resources/eventstorage/EventStorageSaving.h"

#include "core/jobs/JobScheduler.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/ThreadContext.h"
#include "meta/MetaOperations.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/eventstorage/EventStorageBudget.h"
#include "streams/DataStream.h"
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

namespace
{
// The object's binary stored form, as one stream of the bytes a file of it holds; null on failure.
Ptr<DataStream> SerializeStoredForm(void* pObj, MetaClassDescription* pType, Symbol streamName)
{
    Ptr<DataStream> memory = CreateNamedMemoryStream(streamName, nullptr);
    if (!memory)
        return Ptr<DataStream>();
    MetaStream stream;
    if (!stream.AttachForWrite(&memory->GetAddress(), MetaStreamParams()))
        return Ptr<DataStream>();
    if (MetaSerializeObject(&stream, pObj, pType) != eMetaOp_Succeed)
    {
        stream.Close();
        return Ptr<DataStream>();
    }
    // Header and sections joined as they are, without copying them into one buffer.
    Ptr<DataStream> bytes;
    stream.CloseAndDetach(bytes);
    return bytes;
}
} // namespace

uint64_t MeasureStoredBytes(void* pObj, MetaClassDescription* pType, Symbol streamName)
{
    Ptr<DataStream> bytes = SerializeStoredForm(pObj, pType, streamName);
    return bytes ? bytes->GetSize() : 0;
}

bool SaveEventResource(void* pObj, MetaClassDescription* pType, ResourceSaveRequest& request, CallbackToken& token,
                       CompletionCallback completion, EventStorageBudget* budget, const String& fileName)
{
    // With a budget the object is serialised once: the bytes measured for the budget are the bytes
    // written, so what the budget records is exactly what went to disk.
    Ptr<DataStream> bytes;
    uint64_t size = 0;
    if (budget != nullptr)
    {
        bytes = SerializeStoredForm(pObj, pType, Symbol("EventStorage::GetApproxSizeOnDisk()"));
        size = bytes ? bytes->GetSize() : 0;
        if (!budget->MakeRoom(fileName, size) || !bytes)
            return false;
    }
    WaitForSaveToken(token);
    // The write is finished by a stream job on the main thread's behalf; elsewhere, and where no
    // job workers run, it is finished here.
    const bool async = IsMainThread() && JobScheduler::Get() != nullptr && GetCallbackQueues() != nullptr;
    bool saved = false;
    if (bytes)
        saved = async ? SaveStoredBytesToLocationAsync(bytes, &request, &token, completion, pObj)
                      : SaveStoredBytesToLocation(bytes, &request);
    else if (async)
        saved = SaveResourceToLocationAsync(pObj, pType, nullptr, &request, &token, completion);
    else
        saved = SaveResourceToLocation(pObj, pType, nullptr, &request) == eMetaOp_Succeed;
    if (saved && budget != nullptr)
        budget->RecordFile(fileName, size);
    return saved;
}
