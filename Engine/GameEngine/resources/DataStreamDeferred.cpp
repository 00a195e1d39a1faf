#include "resources/DataStreamDeferred.h"

#include "address/ResourceLocationInfo.h"
#include "core/jobs/JobScheduler.h"
#include "resources/ResourceDirectory.h"

#include <algorithm>

namespace
{
// Static job of the scheduler that stands for an operation that could not start.
constexpr int32_t kFailedStaticJob = 2;
} // namespace

DataStreamDeferred::DataStreamDeferred(ResourceDirectory* directory, const Symbol& name, const String& pendingName,
                                       ResourceOpenMode mode, const ResourceLocationInfo& info)
    : DataStream(directory->mAddress.CreateChild(name)), mpDirectory(directory), mName(name), mPendingName(pendingName),
      mMode(mode), mInfoValue(info.mInfoValue), mSize(info.mSize)
{
}

DataStreamDeferred::~DataStreamDeferred() = default;

Ptr<DataStream> DataStreamDeferred::CreateForNew(ResourceDirectory* directory, const String& fileName,
                                                 ResourceOpenMode mode, const ResourceLocationInfo& info)
{
    return new DataStreamDeferred(directory, Symbol(fileName), fileName, mode, info);
}

Ptr<DataStream> DataStreamDeferred::CreateForExisting(ResourceDirectory* directory, const Symbol& name,
                                                      ResourceOpenMode mode, const ResourceLocationInfo& info)
{
    return new DataStreamDeferred(directory, name, String(), mode, info);
}

Ptr<DataStream> DataStreamDeferred::OpenTarget()
{
    if (!mPendingName.empty())
    {
        String name;
        name.swap(mPendingName); // the first operation settles the creation, whatever its result
        return mpDirectory->CreateResource(name, mMode);
    }
    return mpDirectory->Open(mName, mMode, ResourceDisposition::OpenExisting);
}

JobHandle<DataStreamOp> DataStreamDeferred::FailedJob()
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr)
        return JobHandle<DataStreamOp>();
    return JobHandle<DataStreamOp>(JobHandleBase::Adopt(scheduler->GetStaticJob(kFailedStaticJob)));
}

bool DataStreamDeferred::Read(DataStreamOp& op)
{
    Ptr<DataStream> target = OpenTarget();
    return target && target->Read(op);
}

bool DataStreamDeferred::Write(DataStreamOp& op)
{
    Ptr<DataStream> target = OpenTarget();
    if (!target || !target->Write(op))
        return false;
    mSize = std::max<uint64_t>(mSize, op.mOffset + op.mProcessed);
    return true;
}

void DataStreamDeferred::GetInfo(DataStreamInfo& info, uint32_t)
{
    info.mSize = mSize;
}

bool DataStreamDeferred::Copy(DataStreamCopyOp& op)
{
    Ptr<DataStream> target = OpenTarget();
    return target && target->Copy(op);
}

JobHandle<DataStreamOp> DataStreamDeferred::AsyncRead(const DataStreamOp& op)
{
    Ptr<DataStream> target = OpenTarget();
    return target ? target->AsyncRead(op) : FailedJob();
}

JobHandle<DataStreamOp> DataStreamDeferred::AsyncWrite(const DataStreamOp& op)
{
    Ptr<DataStream> target = OpenTarget();
    return target ? target->AsyncWrite(op) : FailedJob();
}
