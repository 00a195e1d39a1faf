#pragma once

// Set-up and helpers shared by the meta stream benchmarks.

#include <cstdint>

#include "streams/DataStream.h"
#include "streams/StreamsStartUp.h"

// The engine up to the stream layer: the heaps and the described types a meta stream needs
// (run once, before the first stream, on the thread that then runs the streams).
inline void StartMetaStreamBench()
{
    StartUpToStreams();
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
