#include "streams/DataStreamNull.h"

Ptr<DataStream> DataStreamNull::Create(const ResourceAddress& address)
{
    return Ptr<DataStream>(new DataStreamNull(address));
}

bool DataStreamNull::ReadBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return true;
}

bool DataStreamNull::WriteBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return true;
}

void DataStreamNull::GetInfo(DataStreamInfo& info, uint32_t)
{
    info.mSize = 0;
    info.mKind = DataStreamInfo::kKindMemory;
}
