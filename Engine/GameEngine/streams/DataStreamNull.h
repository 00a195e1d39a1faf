#pragma once

#include "streams/DataStream.h"

// An empty stream: reads transfer nothing and every write is accepted and dropped.
class DataStreamNull : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamNull")

    static Ptr<DataStream> Create(const ResourceAddress& address);

    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;

private:
    explicit DataStreamNull(const ResourceAddress& address) : DataStream(address) {}
};
