#pragma once

#include "streams/DataStream.h"

// A stream over memory that the caller owns and keeps alive for the life of the stream and of its
// sub-streams. Reads and writes never go past the buffer's end and never use a job.
class DataStreamBuffer : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamBuffer")

    // A DataStreamNull when data is null or size is 0.
    static Ptr<DataStream> Create(const ResourceAddress& address, void* data, uint64_t size);

    bool Read(DataStreamOp& op) override { return ReadBlocking(op); }
    bool Write(DataStreamOp& op) override { return WriteBlocking(op); }
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    Ptr<DataStream> GetSubStream(const DataStreamRange& range) override;

    uint8_t* mpData = nullptr;
    uint64_t mSize = 0;

private:
    DataStreamBuffer(const ResourceAddress& address, void* data, uint64_t size)
        : DataStream(address), mpData(static_cast<uint8_t*>(data)), mSize(size)
    {
    }
};
