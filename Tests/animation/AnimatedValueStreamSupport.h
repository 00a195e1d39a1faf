#pragma once

// Animated values through the binary and JSON meta streams: write one object, read it back.

#include <string>

#include "KeyframedTrackBuilder.h"
#include "streams/MetaStream_JSON.h"
#include "support/MetaStreamTestSupport.h"

template <class T>
Bytes WriteJsonObject(T& object)
{
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    EXPECT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_EQ(MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()), eMetaOp_Succeed);
    stream.Close();
    return StreamBytes(target);
}

template <class T>
int32_t ReadJsonObject(const Bytes& bytes, T& object)
{
    ByteSource source(bytes);
    MetaStream_JSON stream(MetaStream_JSON::eFormat_Versioned);
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>());
}

// The object in both streams: `check` compares the original with each copy read back.
template <class C, class Check>
void ExpectRoundTrips(C& original, Check check)
{
    int32_t written = 0;
    const Bytes binary = WriteObject(original, &written);
    EXPECT_EQ(written, eMetaOp_Succeed);
    C fromBinary;
    EXPECT_EQ(ReadObject(binary, fromBinary), eMetaOp_Succeed);
    check(fromBinary, "binary");
    C fromJson;
    EXPECT_EQ(ReadJsonObject(WriteJsonObject(original), fromJson), eMetaOp_Succeed);
    check(fromJson, "JSON");
}
