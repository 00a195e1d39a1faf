// Bundle transfers: a save's write of the serialised bundle and a copy's read of the source data.
// The main thread prepares each transfer; a job of the job scheduler does the file or stream work;
// the completion runs on the main thread's completion queue, or at once when a caller completes
// the pending transfer. The completion of a failed transfer starts it again, up to
// kMaxWriteAttempts attempts in all, and then reports the failure once.
#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/StreamJobs.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

// One transfer in progress. Only the main thread touches it, except for Run, which the job calls
// and which reads and writes nothing but the transfer's own work fields.
struct BundleTransfer
{
    enum Kind : int32_t
    {
        eKind_Write = 0,
        eKind_CopyRead = 1,
    };

    // The work; true when it succeeded.
    bool Run();

    Kind mKind = eKind_Write;
    ResourceBundle* mpBundle = nullptr;
    int32_t mAttempts = 0;
    JobHandleBase mJob;
    int32_t mInlineState = eJobState_Success; // the outcome of work run without a job
    // Receives the final result when the caller still waits for it (work run without workers).
    int32_t* mpOutcome = nullptr;

    // Write: the serialised bytes, and either a folder on disk (replaced durably) or a stream the
    // target location opened.
    std::unique_ptr<uint8_t[]> mpBytes;
    uint64_t mSize = 0;
    std::string mFolder;
    std::string mFileName;
    Ptr<DataStream> mpDestination;
    Ptr<ResourceConcreteLocation> mpTarget;
    Symbol mTargetName;
    int32_t mErrno = 0;

    // Copy read: the source data, read into memory.
    Ptr<DataStream> mpSource;
    Ptr<DataStream> mpRead;
};

namespace
{
std::atomic<int32_t> gPendingTransfers{0};

class BundleTransferJob : public Job
{
public:
    explicit BundleTransferJob(BundleTransfer* pTransfer)
        : Job(eJobFlag_IO, eStreamJobClass_Transfer), mpTransfer(pTransfer)
    {
    }
    Job* Execute(JobWorker*) override
    {
        SetState(mpTransfer->Run() ? eJobState_Success : eJobState_Failed);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }

private:
    BundleTransfer* mpTransfer;
};

// A whole stream as bytes (left uninitialised before the read: a save copies a whole bundle).
std::unique_ptr<uint8_t[]> ReadWholeStream(DataStream& source, uint64_t& size)
{
    size = source.GetSize();
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size != 0 ? size : 1]);
    if (bytes == nullptr)
        return nullptr;
    for (uint64_t done = 0; done < size;)
    {
        const uint64_t left = size - done;
        DataStreamOp op;
        op.mpBuffer = bytes.get() + done;
        op.mSize = left < (1u << 30) ? static_cast<uint32_t>(left) : (1u << 30);
        op.mOffset = done;
        if (!source.Read(op) || op.mProcessed == 0)
            return nullptr;
        done += op.mProcessed;
    }
    return bytes;
}

bool WriteWholeBuffer(DataStream& target, const uint8_t* pBytes, uint64_t size)
{
    for (uint64_t done = 0; done < size;)
    {
        const uint64_t left = size - done;
        DataStreamOp op;
        op.mpBuffer = const_cast<uint8_t*>(pBytes + done);
        op.mSize = left < (1u << 30) ? static_cast<uint32_t>(left) : (1u << 30);
        op.mOffset = done;
        if (!target.Write(op) || op.mProcessed == 0)
            return false;
        done += op.mProcessed;
    }
    return true;
}

// The state of the transfer's last attempt: its job's, or the one it had when run without a job.
bool Succeeded(const BundleTransfer& transfer)
{
    int32_t state = transfer.mInlineState;
    if (!transfer.mJob.IsEmpty())
        if (JobScheduler* scheduler = JobScheduler::Get())
            state = scheduler->GetState(transfer.mJob);
    return state == eJobState_Success || state == eJobState_NotRun;
}

// Ends a transfer for good: the waiting caller learns the result, and the transfer goes.
void Finish(BundleTransfer* pTransfer, int32_t result)
{
    if (pTransfer->mpOutcome != nullptr)
        *pTransfer->mpOutcome = result;
    delete pTransfer;
}
} // namespace

bool BundleTransfer::Run()
{
    if (mKind == eKind_CopyRead)
    {
        // Nothing stored yet: the copy has no bytes to carry.
        if (!mpSource)
            return true;
        mpRead = LoadStreamIntoMemory(mpSource);
        return static_cast<bool>(mpRead);
    }
    if (mpDestination)
        return WriteWholeBuffer(*mpDestination, mpBytes.get(), mSize);
    mErrno = 0;
    return WriteFileDurably(mFolder, mFileName, mpBytes.get(), static_cast<size_t>(mSize), &mErrno);
}

int32_t ResourceBundle::GetPendingTransferCount()
{
    return gPendingTransfers.load();
}

bool IsSavingBundles()
{
    return ResourceBundle::GetPendingTransferCount() > 0;
}

// --- Pending transfer ----------------------------------------------------------------------------

void ResourceBundle::SetPendingToken(const CallbackToken& token, int32_t depth)
{
    mPendingToken = token;
    if (depth + 1 >= kMaxNesting)
        return;
    for (ResourceInfo& entry : Entries())
    {
        if (entry.mpType != GetMetaClassDescription<ResourceBundle>())
            continue;
        HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
        auto* nested =
            record != nullptr && record->IsLoaded() ? static_cast<ResourceBundle*>(record->GetObject()) : nullptr;
        if (nested != nullptr && nested != this)
            nested->SetPendingToken(token, depth + 1);
    }
}

void ResourceBundle::CompletePendingTransfer()
{
    while (mPendingToken.HasRecord())
    {
        // A holder of its own: the completion clears the bundle's token while it runs.
        CallbackToken token = mPendingToken;
        if (CallbackQueues* queues = GetCallbackQueues())
            queues->CancelToken(token, 0);
        // A completion that can no longer run (its queue has gone) leaves nothing to wait for.
        if (mPendingToken.GetRecord() == token.GetRecord())
            mPendingToken.Reset();
    }
}

void ResourceBundle::Launch(BundleTransfer* pTransfer, void (*completion)(void*))
{
    ++pTransfer->mAttempts;
    pTransfer->mJob = JobHandleBase();
    JobScheduler* scheduler = JobScheduler::Get();
    CallbackQueues* queues = GetCallbackQueues();
    if (scheduler != nullptr && queues != nullptr)
    {
        auto* job = new (std::nothrow) BundleTransferJob(pTransfer);
        if (job != nullptr)
        {
            pTransfer->mJob = scheduler->EnqueueJob(JobHandleBase(), job);
            CallbackToken token;
            queues->PostOnCompletionWithToken(token, pTransfer->mJob, completion, pTransfer, 0);
            if (token.HasRecord())
            {
                SetPendingToken(token);
                return;
            }
            // The completion could not be posted: it runs here once the job has finished.
            scheduler->Wait(pTransfer->mJob);
            completion(pTransfer);
            return;
        }
    }
    // No workers to run it: the work and its completion run here.
    pTransfer->mInlineState = pTransfer->Run() ? eJobState_Success : eJobState_Failed;
    completion(pTransfer);
}

// --- Saving --------------------------------------------------------------------------------------

BundleTransfer* ResourceBundle::PrepareWrite(ResourceSaveRequest& request, const Ptr<DataStream>& bytes)
{
    std::unique_ptr<BundleTransfer> transfer(new (std::nothrow) BundleTransfer());
    if (transfer == nullptr)
        return nullptr;
    transfer->mKind = BundleTransfer::eKind_Write;
    transfer->mpBundle = this;
    transfer->mpTarget = request.mpLocation;
    transfer->mTargetName = request.mName;
    auto* folder = dynamic_cast<ResourceConcreteLocation_Directory*>(request.mpLocation.Get());
    if (folder == nullptr || !folder->GetDirectory())
    {
        // Not a folder on disk: the location's own stream, created anew.
        transfer->mpDestination =
            request.mpLocation->Open(request.mName, ResourceOpenMode::ReadWrite, ResourceDisposition::CreateAlways);
        if (!transfer->mpDestination)
            return nullptr;
    }
    else
    {
        String fileName = folder->GetFileName(request.mName);
        if (fileName.empty() && Symbol(mName) == request.mName)
            fileName = mName;
        if (fileName.empty() || !ResourceDirectory::IsPlainFileName(fileName))
            return nullptr;
        transfer->mFolder = folder->GetDirectory()->mPath.c_str();
        transfer->mFileName = fileName.c_str();
    }
    transfer->mpBytes = ReadWholeStream(*bytes, transfer->mSize);
    if (transfer->mpBytes == nullptr)
        return nullptr;
    return transfer.release();
}

int32_t ResourceBundle::Save(ResourceSaveRequest& request)
{
    if (!request.mpLocation)
        return eMetaOp_Fail;
    CompletePendingTransfer();
    const ResourceAddress address = request.mpLocation->GetAddress().CreateChild(request.mName);
    Ptr<DataStream> bytes;
    {
        MetaStream writer;
        if (!writer.AttachForWrite(&address, MetaStreamParams()))
            return eMetaOp_Fail;
        const int32_t result = MetaSerializeObject(&writer, this, GetMetaClassDescription<ResourceBundle>());
        writer.CloseAndDetach(bytes);
        if (result != eMetaOp_Succeed || !bytes)
            return eMetaOp_Fail;
    }
    // Stored entries now point into the new bytes, which stay in memory: they are exactly the bytes
    // the file holds once written, so the file is not read back.
    {
        MetaStream reader;
        if (reader.Attach(bytes, eMetaStreamMode_Read, MetaStreamParams()))
            AttachDataStreams(reader);
        reader.Close();
    }
    BundleTransfer* transfer = PrepareWrite(request, bytes);
    if (transfer == nullptr)
        return eMetaOp_Fail;

    SaveBundleState::Get().BeginSave();
    gPendingTransfers.fetch_add(1);
    int32_t outcome = -1;
    transfer->mpOutcome = &outcome;
    Launch(transfer, &OnWriteDone);
    if (outcome != -1)
        return outcome;
    // Still running: the completion reports to nobody.
    transfer->mpOutcome = nullptr;
    return eMetaOp_Succeed;
}

void ResourceBundle::OnWriteDone(void* pTransfer)
{
    auto* transfer = static_cast<BundleTransfer*>(pTransfer);
    ResourceBundle* bundle = transfer->mpBundle;
    bundle->SetPendingToken(CallbackToken());
    gPendingTransfers.fetch_sub(1);
    SaveBundleState& saves = SaveBundleState::Get();
    if (Succeeded(*transfer))
    {
        auto* folder = dynamic_cast<ResourceConcreteLocation_Directory*>(transfer->mpTarget.Get());
        if (folder != nullptr && folder->GetDirectory() && !folder->HasResource(transfer->mTargetName))
            folder->GetDirectory()->Refresh();
        // Only a save that reached the disk makes the pending save bundle the current one.
        saves.PromotePendingBundle();
        saves.EndSave();
        Finish(transfer, eMetaOp_Succeed);
        return;
    }
    if (transfer->mAttempts < kMaxWriteAttempts)
    {
        gPendingTransfers.fetch_add(1);
        bundle->Launch(transfer, &OnWriteDone);
        return;
    }
    EngineLog(LogLevel::Report, "ResourceBundle", "writing %s failed: %s", transfer->mTargetName.AsString(),
              transfer->mErrno != 0 ? std::strerror(transfer->mErrno) : "the stream refused the bytes");
    OnBundleTransferFailed();
    saves.EndSave();
    Finish(transfer, eMetaOp_Fail);
}

// --- Copying -------------------------------------------------------------------------------------

int32_t ResourceBundle::CopyTo(ResourceCopyRequest& request)
{
    if (request.mpTarget == nullptr || request.mpTargetNameText == nullptr)
        return eMetaOp_Fail;
    if (!request.mpTarget->CreateResource(*request.mpTargetNameText, ResourceOpenMode::Write))
        return eMetaOp_Fail;
    std::unique_ptr<BundleTransfer> transfer(new (std::nothrow) BundleTransfer());
    // The copy shares this bundle's data until its own has been read.
    auto* copy = transfer != nullptr ? new (std::nothrow) ResourceBundle(*this) : nullptr;
    if (copy == nullptr)
        return eMetaOp_Fail;
    copy->mVersion = 1;
    copy->mName = *request.mpTargetNameText;
    transfer->mKind = BundleTransfer::eKind_CopyRead;
    transfer->mpBundle = copy;
    transfer->mpSource = mpDataStream;
    transfer->mpTarget = Ptr<ResourceConcreteLocation>(request.mpTarget);
    transfer->mTargetName = request.mTargetName;

    SaveBundleState::Get().BeginSave();
    gPendingTransfers.fetch_add(1);
    int32_t outcome = -1;
    BundleTransfer* started = transfer.release();
    started->mpOutcome = &outcome;
    copy->Launch(started, &OnCopyReadDone);
    if (outcome == -1)
        started->mpOutcome = nullptr; // still running: the completion reports to nobody
    else if (outcome != eMetaOp_Succeed)
    {
        delete copy;
        return eMetaOp_Fail;
    }
    request.mpNewObject = copy;
    return eMetaOp_Succeed;
}

void ResourceBundle::OnCopyReadDone(void* pTransfer)
{
    auto* transfer = static_cast<BundleTransfer*>(pTransfer);
    ResourceBundle* copy = transfer->mpBundle;
    copy->SetPendingToken(CallbackToken());
    SaveBundleState& saves = SaveBundleState::Get();
    if (!Succeeded(*transfer))
    {
        // The count stays raised while the read is tried again.
        if (transfer->mAttempts < kMaxWriteAttempts)
        {
            copy->Launch(transfer, &OnCopyReadDone);
            return;
        }
        EngineLog(LogLevel::Report, "ResourceBundle", "reading the data of %s failed",
                  transfer->mTargetName.AsString());
        OnBundleTransferFailed();
        saves.EndSave();
        gPendingTransfers.fetch_sub(1);
        Finish(transfer, eMetaOp_Fail);
        return;
    }
    copy->mpDataStream = transfer->mpRead;
    // Saved where its own record lives once it has one; until then at the copy's target.
    ResourceSaveRequest save;
    save.mName = transfer->mTargetName;
    save.mpLocation = transfer->mpTarget;
    if (HandleObjectInfo* record = copy->mpRecord)
    {
        if (Ptr<ResourceConcreteLocation> home = record->GetLocation())
        {
            save.mName = record->GetName();
            save.mpLocation = home;
        }
    }
    // The entries' objects are not loaded: the save copies them from the bytes read.
    const int32_t saved = copy->Save(save);
    // Records of the save game's metadata made meanwhile read the copy's own data again.
    for (ResourceInfo& entry : copy->Entries())
    {
        HandleObjectInfo* record = entry.mHandle.GetHandleObjectInfo();
        if (record != nullptr && IsMetadataName(entry.mResNameSymbol))
            record->Load();
    }
    saves.EndSave();
    gPendingTransfers.fetch_sub(1);
    Finish(transfer, saved);
}
