#pragma once

// A stream over one file of a ResourceDirectory that holds no open file: every operation opens the
// file through the directory, delegates to that stream and lets it go again, so a caller can hold
// many resource streams without as many open files. A stream for a file still to be created
// creates it (through the directory, which indexes it) on its first operation, whether or not
// that works; later operations open the existing file. One stream is used by one thread at a time.

#include "address/ResourceOpenMode.h"
#include "core/text/String.h"
#include "streams/DataStream.h"

class ResourceDirectory;
struct ResourceLocationInfo;

class DataStreamDeferred : public DataStream
{
public:
    // A file still to be created, or an existing one; size and info value come from the record.
    static Ptr<DataStream> CreateForNew(ResourceDirectory* directory, const String& fileName, ResourceOpenMode mode,
                                        const ResourceLocationInfo& info);
    static Ptr<DataStream> CreateForExisting(ResourceDirectory* directory, const Symbol& name, ResourceOpenMode mode,
                                             const ResourceLocationInfo& info);
    ~DataStreamDeferred() override;

    bool Read(DataStreamOp& op) override;
    bool Write(DataStreamOp& op) override;
    // Without an open file there is no raw transfer.
    bool ReadBlocking(DataStreamOp&) override { return false; }
    bool WriteBlocking(DataStreamOp&) override { return false; }
    // The size known to this stream; opens nothing.
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    // Copying out reads this file: the size known here does not change (the destination's offsets
    // say nothing of this stream).
    bool Copy(DataStreamCopyOp& op) override;
    JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op) override;
    JobHandle<DataStreamOp> AsyncWrite(const DataStreamOp& op) override;

    int32_t GetInfoValue() const { return mInfoValue; }
    bool IsAwaitingCreation() const { return !mPendingName.empty(); }

    POOLED_ALLOCATION("DataStreamDeferred")

private:
    DataStreamDeferred(ResourceDirectory* directory, const Symbol& name, const String& pendingName,
                       ResourceOpenMode mode, const ResourceLocationInfo& info);
    // The file as a stream for one operation: created on the first call when still pending.
    Ptr<DataStream> OpenTarget();
    // The answer of an asynchronous operation whose file could not be opened.
    static JobHandle<DataStreamOp> FailedJob();

    Ptr<ResourceDirectory> mpDirectory;
    Symbol mName;
    String mPendingName;
    ResourceOpenMode mMode = ResourceOpenMode::None;
    int32_t mInfoValue = -1;
    uint64_t mSize = 0;
};
