// libFuzzer target of the binary meta stream reader: attaches the input as a meta stream and reads
// described objects, containers, symbols, blocks, a nested stream and a version-file body from it.
// With METASTREAM_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's own
// meta stream writer.

#include "FuzzSupport.h"
#include "streams/ContainerSerialize.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/math/Vector3.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/SerializedVersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
struct FuzzRecord
{
    int32_t mId = 0;
    String mName;
    DCArray<Vector3> mPoints;
    Map<String, int> mTable;
    List<Symbol> mTags;
    Set<String> mNames;
    bool mbFlag = false;
};
} // namespace

template <>
struct MetaTypeDescriber<FuzzRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[7];
        static FuzzRecord probe;
        BeginDescription<FuzzRecord>(d, "FuzzRecord");
        AddMemberRows(d, sMembers,
                      {{"mId", OffsetIn(probe, &probe.mId), &GetMetaClassDescription<int>},
                       {"mName", OffsetIn(probe, &probe.mName), &GetMetaClassDescription<String>},
                       {"mPoints", OffsetIn(probe, &probe.mPoints), &RegisterContainerSerialize<DCArray<Vector3>>},
                       {"mTable", OffsetIn(probe, &probe.mTable), &RegisterContainerSerialize<Map<String, int>>},
                       {"mTags", OffsetIn(probe, &probe.mTags), &RegisterContainerSerialize<List<Symbol>>},
                       {"mNames", OffsetIn(probe, &probe.mNames), &RegisterContainerSerialize<Set<String>>},
                       {"mbFlag", OffsetIn(probe, &probe.mbFlag), &GetMetaClassDescription<bool>}});
    }
};

namespace
{
// Everything the reader below reads, written in the same order.
void Serialize(MetaStream& stream, FuzzRecord& record, DCArray<String>& strings, SerializedVersionInfo& layout)
{
    MetaSerializeObject(&stream, &record, GetMetaClassDescription<FuzzRecord>());
    MetaSerializeObject(&stream, &strings, RegisterContainerSerialize<DCArray<String>>());
    stream.BeginBlock();
    Symbol symbol("fuzz");
    stream.SerializeSymbol(&symbol);
    stream.EndBlock();
    if (stream.BeginSubStream())
    {
        MetaSerializeObject(&stream, &record, GetMetaClassDescription<FuzzRecord>());
        stream.EndSubStream();
    }
    layout.SerializeFile(stream);
}

void WriteSeeds(const char* folder)
{
    for (int seed = 0; seed < 4; ++seed)
    {
        FuzzRecord record;
        record.mId = seed * 17;
        record.mName = "record";
        for (int i = 0; i < seed * 3; ++i)
            record.mPoints.Push(Vector3{static_cast<float>(i), 1.0f, 2.0f});
        record.mTable[String("a")] = seed;
        record.mTable[String("bb")] = seed + 1;
        record.mTags.push_back(Symbol("tag"));
        record.mNames.insert(String("n"));
        record.mbFlag = seed & 1;
        DCArray<String> strings;
        for (int i = 0; i <= seed; ++i)
            strings.Push(String("s"));
        SerializedVersionInfo layout = *GetSerializedVersionInfo(GetMetaClassDescription<FuzzRecord>());
        Ptr<DataStream> target = CreateMemoryStream(ResourceAddress(), nullptr);
        MetaStream stream;
        stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
        Serialize(stream, record, strings, layout);
        stream.Close();
        WriteSeedFile(folder, seed, ".vsm", target);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMetaStreamFuzz();
    GetMetaClassDescription<FuzzRecord>();
    if (const char* folder = std::getenv("METASTREAM_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return 0;
    FuzzRecord record;
    DCArray<String> strings;
    SerializedVersionInfo layout;
    Serialize(stream, record, strings, layout);
    stream.Close();
    return 0;
}
