#pragma once

// Set-up and helpers shared by the meta stream benchmarks.

#include <cstdint>

#include "address/ResourceAddress.h"
#include "meta/MetaOperations.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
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

// The bytes of a complete meta stream holding one object, written as the engine writes its files
// (the name only labels the memory stream).
template <class Bytes, class T>
Bytes WriteObjectStreamBytes(const char* name, T& object)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
    stream.Close();
    return ReadWholeStream<Bytes>(target);
}
