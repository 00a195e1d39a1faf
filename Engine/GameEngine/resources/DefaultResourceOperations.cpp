#include "resources/DefaultResourceOperations.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceInfoRequest.h"
#include "streams/Blowfish.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"
#include "streams/MetaStream.h"
#include "streams/StreamJobs.h"

#include <memory>
#include <new>

namespace
{
// The stream cipher context of a request, when it carries one.
Ptr<Blowfish> CipherOf(const ResourceInfoRequest& request)
{
    return Ptr<Blowfish>(const_cast<Blowfish*>(static_cast<const Blowfish*>(request.mpCipherContext)));
}

// Members registered as embedded resources: flagged so, and neither the member nor its type
// marked as not serialised.
bool IsEmbeddedResourceMember(const MetaMemberDescription* pMember)
{
    if ((pMember->mFlags & MetaMemberDescription::eFlag_EmbeddedResource) == 0 ||
        (pMember->mFlags & MetaMemberDescription::eFlag_NotSerialised) != 0)
        return false;
    return pMember->mpMemberDesc != nullptr &&
           (pMember->mpMemberDesc->mFlags & MetaClassDescription::eFlag_NotSerialised) == 0;
}

bool OpenForWrite(ResourceSaveRequest& request, Ptr<DataStream>& stream)
{
    if (!request.mpLocation)
        return false;
    // Creating the resource anew is how a location prepares a write here.
    stream = request.mpLocation->Open(request.mName, ResourceOpenMode::Write, ResourceDisposition::CreateAlways);
    return static_cast<bool>(stream);
}

// Holds a written stream's reference until its copy has finished, whatever its state (which it
// passes on), then lets go of it. A file replaced whole is flushed, renamed and its folder synced
// when its stream goes, which can take the disk tens of milliseconds: in the write job that held the
// transfer class, behind which every read waits (the effect packs read at start-up while the new
// session store is first saved, for one). This job runs in the slow-medium class instead, which no
// file of this platform reads through (their medium kind is 0), so neither reads nor the jobs of
// the memory class (a single slot on one processor) wait for a flush.
class ReleaseWrittenStreamJob : public Job
{
public:
    explicit ReleaseWrittenStreamJob(Ptr<DataStream> stream)
        : Job(eJobFlag_StoreDependency, eStreamJobClass_SlowMedium), mpStream(std::move(stream))
    {
    }

    Job* Execute(JobWorker*) override
    {
        mpStream = nullptr;
        JobScheduler* scheduler = JobScheduler::Get();
        SetState(scheduler != nullptr ? scheduler->GetState(dependency) : eJobState_Success);
        return nullptr;
    }

    void* GetResult() override
    {
        JobScheduler* scheduler = JobScheduler::Get();
        return scheduler != nullptr ? scheduler->GetResult(dependency) : nullptr;
    }

private:
    Ptr<DataStream> mpStream;
};

// The handle that finishes once the copy has and the stream is let go of; the copy itself (the
// stream then goes with the write job) when the job cannot be made.
JobHandleBase ReleaseAfterCopy(const JobHandleBase& copy, Ptr<DataStream>& target)
{
    JobScheduler* scheduler = JobScheduler::Get();
    auto* job = scheduler != nullptr ? new (std::nothrow) ReleaseWrittenStreamJob(target) : nullptr;
    if (job == nullptr)
        return copy;
    // Ours is then the only reference left beside the write jobs' own.
    target = nullptr;
    return scheduler->EnqueueJob(copy, job);
}

// After a write that went elsewhere, the request names the location that now holds the data.
void FollowWrittenStream(ResourceSaveRequest& request, const Ptr<DataStream>& stream)
{
    if (request.mpLocation->HasResource(request.mName))
        return;
    const ResourceAddress* concrete = stream->GetAddress().GetConcreteLocation();
    if (concrete == nullptr)
        return;
    Ptr<ResourceConcreteLocation> written = ResourceConcreteLocationFindByAddress(*concrete);
    if (written)
        request.mpLocation = written;
}
} // namespace

String LoadedResourceNameText(ResourceConcreteLocation* pLocation, const Symbol& name)
{
    return pLocation != nullptr ? pLocation->GetFileName(name).FileName() : String();
}

void NameNewResourceObject(void* pObj, MetaClassDescription* pType, const String& nameText)
{
    if (pObj == nullptr || pType == nullptr || nameText.empty())
        return;
    String text = nameText;
    PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_SetObjectName, nullptr, &text);
}

int32_t OpenResourceForInfo(void*, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    request->mpObject = nullptr;
    if (!request->mpLocation)
        request->mpLocation = ResourceFindLocation(request->mName);
    if (request->mMode == ResourceInfoRequest::eMode_FindLocation)
        return request->mpLocation ? eMetaOp_Succeed : eMetaOp_Fail;
    if (request->mMode == ResourceInfoRequest::eMode_Exists)
    {
        request->mbResult = request->mpLocation && request->mpLocation->HasResource(request->mName);
        return eMetaOp_Succeed;
    }
    if (request->mMode != ResourceInfoRequest::eMode_Read || !request->mpLocation || pType == nullptr)
        return eMetaOp_Fail;

    request->mpStream =
        request->mpLocation->Open(request->mName, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    request->mbResult = static_cast<bool>(request->mpStream);
    if (!request->mpStream)
        return eMetaOp_Fail;
    MetaStream stream(CipherOf(*request));
    int32_t result = eMetaOp_Fail;
    if (stream.Attach(request->mpStream, eMetaStreamMode_Read, MetaStreamParams()))
    {
        request->mpObject = pType->New();
        if (request->mpObject != nullptr)
        {
            NameNewResourceObject(request->mpObject, pType,
                                  LoadedResourceNameText(request->mpLocation.Get(), request->mName));
            result = MetaSerializeObject(&stream, request->mpObject, pType);
        }
        request->mSize = stream.Close();
    }
    if (result != eMetaOp_Succeed)
    {
        const String fileName = request->mpLocation->GetFileName(request->mName);
        EngineLog(LogLevel::Report, "ResourceLocation", "%s (%llu) could not be read as %s\n",
                  fileName.empty() ? "a resource" : fileName.c_str(),
                  static_cast<unsigned long long>(request->mName.GetCRC()), pType->GetName().c_str());
    }
    return result == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t SaveResourceToLocation(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    Ptr<DataStream> target;
    if (request == nullptr || pObj == nullptr || !OpenForWrite(*request, target))
        return eMetaOp_Fail;
    MetaStream stream;
    if (!stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()))
        return eMetaOp_Fail;
    const int32_t result = MetaSerializeObject(&stream, pObj, pType);
    const bool written = stream.Close() != 0;
    if (result != eMetaOp_Succeed || !written)
        return eMetaOp_Fail;
    FollowWrittenStream(*request, target);
    return eMetaOp_Succeed;
}

bool SaveResourceToLocationAsync(void* pObj, MetaClassDescription* pType, MetaMemberDescription*,
                                 ResourceSaveRequest* pRequest, CallbackToken* pToken, CompletionCallback completion)
{
    CallbackQueues* queues = GetCallbackQueues();
    if (pRequest == nullptr || !pRequest->mpLocation || pToken == nullptr || pObj == nullptr)
        return false;
    // Without workers the copy job could never run and the written data would be dropped; without
    // the callback queues nothing would report its end.
    if (JobScheduler::Get() == nullptr || queues == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "ResourceSave", "%s: no job workers to finish an asynchronous save\n",
                  pRequest->mName.AsString());
        return false;
    }
    while (pToken->HasRecord())
    {
        queues->CancelIfPending(*pToken, 0);
        pToken->Reset();
    }
    Ptr<DataStream> target;
    if (!OpenForWrite(*pRequest, target))
        return false;
    std::unique_ptr<MetaStream> stream(new (std::nothrow) MetaStream());
    if (stream == nullptr || !stream->Attach(target, eMetaStreamMode_Write, MetaStreamParams()) ||
        MetaSerializeObject(stream.get(), pObj, pType) != eMetaOp_Succeed)
        return false;
    JobHandleBase copy =
        MetaStream::CloseAndDetachStreamAndCopyAsync(std::move(stream), target, 0, eDataStreamPriority_Default, 0.0f);
    // Left to the copy, the file would go with whichever reference went last: this function's own
    // when the copy was quicker, and the caller would wait for the disk.
    queues->PostOnCompletionWithToken(*pToken, ReleaseAfterCopy(copy, target), completion, pObj, 0);
    return true;
}

bool SaveStoredBytesToLocation(const Ptr<DataStream>& bytes, ResourceSaveRequest* pRequest)
{
    Ptr<DataStream> target;
    if (!bytes || pRequest == nullptr || !OpenForWrite(*pRequest, target))
        return false;
    const uint64_t size = bytes->GetSize();
    if (bytes->CopyToStream(target, 0, 0, size) != size)
        return false;
    FollowWrittenStream(*pRequest, target);
    return true;
}

bool SaveStoredBytesToLocationAsync(const Ptr<DataStream>& bytes, ResourceSaveRequest* pRequest, CallbackToken* pToken,
                                    CompletionCallback completion, void* pObj)
{
    CallbackQueues* queues = GetCallbackQueues();
    if (!bytes || pRequest == nullptr || !pRequest->mpLocation || pToken == nullptr)
        return false;
    if (JobScheduler::Get() == nullptr || queues == nullptr)
    {
        EngineLog(LogLevel::Ordinary, "ResourceSave", "%s: no job workers to finish an asynchronous save\n",
                  pRequest->mName.AsString());
        return false;
    }
    while (pToken->HasRecord())
    {
        queues->CancelIfPending(*pToken, 0);
        pToken->Reset();
    }
    Ptr<DataStream> target;
    if (!OpenForWrite(*pRequest, target))
        return false;
    DataStreamCopyOp op;
    op.mpDest = target;
    op.mSize = bytes->GetSize();
    op.mbFinal = true;
    JobHandleBase copy = bytes->AsyncCopy(op);
    op.mpDest = nullptr;
    if (copy.IsEmpty())
        return false;
    queues->PostOnCompletionWithToken(*pToken, ReleaseAfterCopy(copy, target), completion, pObj, 0);
    return true;
}

Symbol EmbeddedResourceName(Symbol recordName, const char* memberName)
{
    String text("\"");
    text += String(static_cast<uint64_t>(recordName.GetCRC()));
    text += ":";
    text += memberName != nullptr ? memberName : "";
    text += "\" Embedded Resource";
    return Symbol(text);
}

int32_t RegisterEmbeddedResources(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (pObj == nullptr || pType == nullptr || record == nullptr)
        return eMetaOp_Fail;
    for (MetaMemberDescription* member = pType->mpFirstMember; member != nullptr; member = member->mpNextMember)
    {
        if (!IsEmbeddedResourceMember(member) || cache == nullptr)
            continue;
        void* storage = static_cast<char*>(pObj) + member->mOffset;
        HandleBase handle = cache->RegisterEmbeddedObject(EmbeddedResourceName(record->GetName(), member->mpName),
                                                          storage, member->mpMemberDesc);
    }
    return eMetaOp_Succeed;
}

int32_t UnregisterEmbeddedResources(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (pObj == nullptr || pType == nullptr || record == nullptr)
        return eMetaOp_Fail;
    for (MetaMemberDescription* member = pType->mpFirstMember; member != nullptr; member = member->mpNextMember)
    {
        if (IsEmbeddedResourceMember(member) && cache != nullptr)
            cache->ResetObjectByName(EmbeddedResourceName(record->GetName(), member->mpName));
    }
    return eMetaOp_Succeed;
}

int32_t DeleteResourceAtLocation(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceDeleteRequest*>(pUserData);
    if (request == nullptr || request->mpLocation == nullptr)
        return eMetaOp_Fail;
    return request->mpLocation->Delete(request->mName) ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t CopyResourceFromStream(const Ptr<DataStream>& source, MetaClassDescription* pType,
                               ResourceCopyRequest* pRequest)
{
    if (!source || pType == nullptr || pRequest == nullptr || pRequest->mpTarget == nullptr)
        return eMetaOp_Fail;
    pRequest->mpNewObject = pType->New();
    if (pRequest->mpNewObject == nullptr)
        return eMetaOp_Fail;
    int32_t read = eMetaOp_Fail;
    {
        MetaStream reader;
        if (reader.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
            read = MetaSerializeObject(&reader, pRequest->mpNewObject, pType);
        reader.Close();
    }
    if (read != eMetaOp_Succeed)
        return eMetaOp_Fail;
    String nameText = pRequest->mpTargetNameText != nullptr ? *pRequest->mpTargetNameText : String();
    PerformMetaOperation(pRequest->mpNewObject, pType, nullptr, eMetaOpId_SetObjectName, nullptr, &nameText);
    if (pRequest->mpTarget->Create(nameText, ResourceOpenMode::Write))
    {
        ResourceSaveRequest save;
        save.mName = pRequest->mTargetName;
        save.mpLocation = Ptr<ResourceConcreteLocation>(pRequest->mpTarget);
        PerformMetaOperation(pRequest->mpNewObject, pType, nullptr, eMetaOpId_Save, &SaveResourceToLocation, &save);
    }
    return eMetaOp_Succeed;
}

int32_t CopyResourceToLocation(void*, MetaClassDescription* pType, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceCopyRequest*>(pUserData);
    if (request == nullptr || request->mpSource == nullptr || request->mpRecord == nullptr)
        return eMetaOp_Fail;
    Ptr<DataStream> source = request->mpSource->Open(request->mpRecord->GetName(), ResourceOpenMode::Read,
                                                     ResourceDisposition::OpenExisting);
    return CopyResourceFromStream(source, pType, request);
}

int32_t DeleteObjectDefault(void* pObj, MetaClassDescription* pType, MetaMemberDescription*, void*)
{
    if (pType != nullptr)
        pType->Delete(pObj);
    return eMetaOp_Succeed;
}

int32_t RunHandleObjectSet(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord)
{
    return PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_HandleObjectSet, &RegisterEmbeddedResources, pRecord);
}

int32_t RunHandleObjectCleared(void* pObj, MetaClassDescription* pType, HandleObjectInfo* pRecord)
{
    return PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_HandleObjectCleared, &UnregisterEmbeddedResources,
                                pRecord);
}

int32_t RunDeleteResource(MetaClassDescription* pType, ResourceDeleteRequest* pRequest)
{
    return PerformMetaOperation(nullptr, pType, nullptr, eMetaOpId_DeleteResource, &DeleteResourceAtLocation, pRequest);
}

int32_t RunDeleteObject(void* pObj, MetaClassDescription* pType)
{
    return PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_DeleteObject, &DeleteObjectDefault, nullptr);
}
