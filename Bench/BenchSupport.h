#pragma once

// Set-up and helpers shared by the meta stream benchmarks.

#include <cstdint>

#include "core/memory/AllocatorSetup.h"
#include "core/memory/AsyncHeap.h"
#include "meta/MetaRegistration.h"
#include "streams/DataStream.h"
#include "streams/MetaStreamSerializeDefault.h"

// The heaps and the described types a meta stream needs (run once, before the first stream).
inline void StartMetaStreamBench()
{
    AsyncHeap::Create();
    InitializeAllocators();
    RegisterIntrinsicMetaTypes();
    RegisterCoreValueMetaTypes();
    RegisterSerializeOperations();
}

// Every byte of a stream, into a byte container (std::vector<uint8_t> or std::string).
template <class Bytes>
Bytes ReadWholeStream(const Ptr<DataStream>& stream)
{
    Bytes bytes(stream->GetSize(), 0);
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    stream->Read(op);
    return bytes;
}
