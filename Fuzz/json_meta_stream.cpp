// libFuzzer target of the JSON meta stream reader: attaches the input as a JSON document (both
// formats) and reads a described object with numbers, texts, 64-bit values, symbols, nested
// objects and arrays from it, then raw data and a raw-data stream. With JSON_FUZZ_SEEDS=<folder>
// set, seeds are first written there by the engine's own JSON writer.

#include "FuzzSupport.h"
#include "FuzzTree.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream_JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
struct FuzzJsonItem
{
    int32_t mId = 0;
    String mName;
};

struct FuzzJsonRecord
{
    int32_t mId = 0;
    float mX = 0.0f;
    double mY = 0.0;
    bool mbFlag = false;
    uint64_t mKey = 0;
    Symbol mTag;
    String mName;
    DCArray<int32_t> mValues;
    DCArray<FuzzJsonItem> mItems;
    Map<String, int> mTable;
    FuzzNode mTree;
    DCArray<DCArray<int32_t>> mGrid;
};
} // namespace

template <>
struct MetaTypeDescriber<FuzzJsonItem>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription m[2];
        static FuzzJsonItem probe;
        BeginDescription<FuzzJsonItem>(d, "FuzzJsonItem");
        AddMemberRows(d, m,
                      {{"mId", OffsetIn(probe, &probe.mId), &GetMetaClassDescription<int>},
                       {"mName", OffsetIn(probe, &probe.mName), &GetMetaClassDescription<String>}});
    }
};

template <>
struct MetaTypeDescriber<FuzzJsonRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription m[12];
        static FuzzJsonRecord probe;
        BeginDescription<FuzzJsonRecord>(d, "FuzzJsonRecord");
        AddMemberRows(
            d, m,
            {{"mId", OffsetIn(probe, &probe.mId), &GetMetaClassDescription<int>},
             {"mX", OffsetIn(probe, &probe.mX), &GetMetaClassDescription<float>},
             {"mY", OffsetIn(probe, &probe.mY), &GetMetaClassDescription<double>},
             {"mbFlag", OffsetIn(probe, &probe.mbFlag), &GetMetaClassDescription<bool>},
             {"mKey", OffsetIn(probe, &probe.mKey), &GetMetaClassDescription<uint64_t>},
             {"mTag", OffsetIn(probe, &probe.mTag), &GetMetaClassDescription<Symbol>},
             {"mName", OffsetIn(probe, &probe.mName), &GetMetaClassDescription<String>},
             {"mValues", OffsetIn(probe, &probe.mValues), &RegisterContainerSerialize<DCArray<int32_t>>},
             {"mItems", OffsetIn(probe, &probe.mItems), &RegisterContainerSerialize<DCArray<FuzzJsonItem>>},
             {"mTable", OffsetIn(probe, &probe.mTable), &RegisterContainerSerialize<Map<String, int>>},
             {"mTree", OffsetIn(probe, &probe.mTree), &GetMetaClassDescription<FuzzNode>},
             {"mGrid", OffsetIn(probe, &probe.mGrid), &RegisterContainerSerialize<DCArray<DCArray<int32_t>>>}});
    }
};

namespace
{
// Everything the reader below reads, written in the same order.
void Serialize(MetaStream& stream, FuzzJsonRecord& record, uint8_t (&raw)[16], Ptr<DataStream>* pRawStream)
{
    MetaSerializeObject(&stream, &record, GetMetaClassDescription<FuzzJsonRecord>());
    stream.BeginObject("raw", nullptr);
    stream.SerializeBytes(raw, sizeof(raw));
    stream.EndObject("raw");
    stream.BeginObject("blob", nullptr);
    if (stream.IsWrite())
        stream.WriteData(raw, sizeof(raw));
    else
        stream.ReadDataStream(*pRawStream, sizeof(raw));
    stream.EndObject("blob");
}

struct SeedShape
{
    int small;     // small containers, 0..3
    int values;    // elements of mValues
    int treeDepth; // levels of mTree
    int grid;      // side of mGrid
};

void WriteSeeds(const char* folder)
{
    const SeedShape shapes[] = {{0, 0, 1, 0},  {1, 3, 2, 1},   {2, 6, 3, 2},  {3, 9, 4, 3},     {1, 0, 28, 0},
                                {1, 0, 62, 0}, {1, 0, 200, 0}, {0, 0, 1, 40}, {0, 100000, 1, 0}};
    int seed = 0;
    for (const SeedShape& shape : shapes)
    {
        for (int format : {MetaStream_JSON::eFormat_Versioned, MetaStream_JSON::eFormat_Plain})
        {
            FuzzJsonRecord record;
            record.mId = shape.small * 17;
            record.mX = 0.5f * static_cast<float>(shape.small);
            record.mY = -1.0e10 * shape.small;
            record.mbFlag = shape.small & 1;
            record.mKey = 0x0123456789ABCDEFull * static_cast<uint64_t>(shape.small + 1);
            record.mTag = Symbol("tag");
            record.mName = "record/\"name\"";
            for (int i = 0; i < shape.values; ++i)
                record.mValues.Push(i - 4);
            for (int i = 0; i < shape.small; ++i)
            {
                FuzzJsonItem* item = record.mItems.AddDefault();
                item->mId = i;
                item->mName = "item";
            }
            record.mTable[String("a")] = shape.small;
            GrowFuzzTree(record.mTree, shape.treeDepth);
            for (int i = 0; i < shape.grid; ++i)
            {
                DCArray<int32_t>* row = record.mGrid.AddDefault();
                for (int j = 0; j < shape.grid; ++j)
                    row->Push(i * j);
            }
            uint8_t raw[16];
            for (int i = 0; i < 16; ++i)
                raw[i] = static_cast<uint8_t>(i * shape.small);
            Ptr<DataStream> target = CreateMemoryStream(ResourceAddress(), nullptr);
            MetaStream_JSON stream(format);
            stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
            Serialize(stream, record, raw, nullptr);
            stream.Close();
            WriteSeedFile(folder, seed++, ".json", target);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMetaStreamFuzz();
    // Containers inside containers serialise through their own serialisers too.
    RegisterContainerSerialize<DCArray<int32_t>>();
    GetMetaClassDescription<FuzzJsonRecord>();
    if (const char* folder = std::getenv("JSON_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int format : {1, 2})
    {
        Ptr<DataStream> source = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
        MetaStream_JSON stream(format);
        if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
            continue;
        FuzzJsonRecord record;
        uint8_t raw[16] = {};
        Ptr<DataStream> rawStream;
        Serialize(stream, record, raw, &rawStream);
        stream.ReportMessages();
        stream.Close();
    }
    return 0;
}
