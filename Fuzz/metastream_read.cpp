// libFuzzer target of the binary meta stream reader: attaches the input as a meta stream and reads
// described objects (a recursive tree among them), containers of containers, symbols, blocks, a
// nested stream and a version-file body from it. Compressed sections are inflated by jobs, and a
// registered version-file folder holds an older layout of the record, so data in that layout is
// read through the conversion path.
// With METASTREAM_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's own
// meta stream writer: small streams, compressed ones, deep trees, near-limit element counts and
// streams in the older layout.

#include "FuzzSupport.h"
#include "FuzzTree.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/ContainerSerialize.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/SerializedVersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    FuzzNode mTree;
    DCArray<DCArray<DCArray<Vector3>>> mGrid;
};

// An older layout of FuzzRecord: mId was a bool, mGone has gone since, the containers came later.
struct FuzzRecordV1
{
    bool mId = false;
    String mName;
    String mGone;
    DCArray<Vector3> mPoints;
    bool mbFlag = false;
};
} // namespace

template <>
struct MetaTypeDescriber<FuzzRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[9];
        static FuzzRecord probe;
        BeginDescription<FuzzRecord>(d, "FuzzRecord");
        AddMemberRows(d, sMembers,
                      {{"mId", OffsetIn(probe, &probe.mId), &GetMetaClassDescription<int>},
                       {"mName", OffsetIn(probe, &probe.mName), &GetMetaClassDescription<String>},
                       {"mPoints", OffsetIn(probe, &probe.mPoints), &RegisterContainerSerialize<DCArray<Vector3>>},
                       {"mTable", OffsetIn(probe, &probe.mTable), &RegisterContainerSerialize<Map<String, int>>},
                       {"mTags", OffsetIn(probe, &probe.mTags), &RegisterContainerSerialize<List<Symbol>>},
                       {"mNames", OffsetIn(probe, &probe.mNames), &RegisterContainerSerialize<Set<String>>},
                       {"mbFlag", OffsetIn(probe, &probe.mbFlag), &GetMetaClassDescription<bool>},
                       {"mTree", OffsetIn(probe, &probe.mTree), &GetMetaClassDescription<FuzzNode>},
                       {"mGrid", OffsetIn(probe, &probe.mGrid),
                        &RegisterContainerSerialize<DCArray<DCArray<DCArray<Vector3>>>>}});
    }
};

template <>
struct MetaTypeDescriber<FuzzRecordV1>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[5];
        static FuzzRecordV1 probe;
        BeginDescription<FuzzRecordV1>(d, "FuzzRecordV1");
        AddMemberRows(d, sMembers,
                      {{"mId", OffsetIn(probe, &probe.mId), &GetMetaClassDescription<bool>},
                       {"mName", OffsetIn(probe, &probe.mName), &GetMetaClassDescription<String>},
                       {"mGone", OffsetIn(probe, &probe.mGone), &GetMetaClassDescription<String>},
                       {"mPoints", OffsetIn(probe, &probe.mPoints), &RegisterContainerSerialize<DCArray<Vector3>>},
                       {"mbFlag", OffsetIn(probe, &probe.mbFlag), &GetMetaClassDescription<bool>}});
    }
};

namespace
{
// Everything after the record that the reader below reads, written in the same order.
void SerializeRest(MetaStream& stream, DCArray<String>& strings, SerializedVersionInfo& layout)
{
    MetaSerializeObject(&stream, &strings, RegisterContainerSerialize<DCArray<String>>());
    stream.BeginBlock();
    Symbol symbol("fuzz");
    stream.SerializeSymbol(&symbol);
    stream.EndBlock();
    layout.SerializeFile(stream);
}

// The record, the rest, and the record again inside a nested stream.
template <class Record>
void Serialize(MetaStream& stream, Record& record, DCArray<String>& strings, SerializedVersionInfo& layout)
{
    MetaSerializeObject(&stream, &record, GetMetaClassDescription<Record>());
    if (stream.BeginSubStream())
    {
        MetaSerializeObject(&stream, &record, GetMetaClassDescription<Record>());
        stream.EndSubStream();
    }
    SerializeRest(stream, strings, layout);
}

struct SeedShape
{
    int small;     // small containers, 0..3
    int points;    // elements of mPoints
    int treeDepth; // levels of mTree
    int grid;      // side of mGrid
    bool compress; // sections compressed
    bool older;    // written in the older layout
};

// Written with the engine's writer; an older-layout stream is written from FuzzRecordV1 and its
// class table then names FuzzRecord with the older layout's CRC, as a stream written before the
// change would.
std::vector<uint8_t> WriteSeed(const SeedShape& shape, uint32_t olderCrc)
{
    DCArray<String> strings;
    for (int i = 0; i <= shape.small; ++i)
        strings.Push(String("s"));
    SerializedVersionInfo layout = *GetSerializedVersionInfo(GetMetaClassDescription<FuzzRecord>());
    Ptr<DataStream> target = CreateMemoryStream(ResourceAddress(), nullptr);
    MetaStreamParams params;
    params.mbCompress = shape.compress;
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, params);
    if (shape.older)
    {
        FuzzRecordV1 record;
        record.mId = shape.small & 1;
        record.mName = "older";
        record.mGone = "gone";
        for (int i = 0; i < shape.points; ++i)
            record.mPoints.Push(Vector3{static_cast<float>(i), 1.0f, 2.0f});
        record.mbFlag = true;
        Serialize(stream, record, strings, layout);
    }
    else
    {
        FuzzRecord record;
        record.mId = shape.small * 17;
        record.mName = "record";
        for (int i = 0; i < shape.points; ++i)
            record.mPoints.Push(Vector3{static_cast<float>(i), 1.0f, 2.0f});
        record.mTable[String("a")] = shape.small;
        record.mTable[String("bb")] = shape.small + 1;
        record.mTags.push_back(Symbol("tag"));
        record.mNames.insert(String("n"));
        record.mbFlag = shape.small & 1;
        GrowFuzzTree(record.mTree, shape.treeDepth);
        for (int i = 0; i < shape.grid; ++i)
        {
            DCArray<DCArray<Vector3>>* row = record.mGrid.AddDefault();
            for (int j = 0; j < shape.grid; ++j)
            {
                DCArray<Vector3>* cell = row->AddDefault();
                for (int k = 0; k < shape.grid; ++k)
                    cell->Push(Vector3{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
            }
        }
        Serialize(stream, record, strings, layout);
    }
    stream.Close();
    std::vector<uint8_t> bytes = StreamBytes(target);
    if (shape.older)
    {
        // Class table entries are the type's name hash (8 bytes) and the layout CRC (4 bytes).
        uint8_t entry[12];
        const uint64_t olderType = GetMetaClassDescription<FuzzRecordV1>()->mHash;
        std::memcpy(entry, &olderType, 8);
        std::memcpy(entry + 8, &olderCrc, 4);
        const uint64_t recordType = GetMetaClassDescription<FuzzRecord>()->mHash;
        for (size_t at = 0; at + sizeof(entry) <= bytes.size(); ++at)
            if (std::memcmp(bytes.data() + at, entry, sizeof(entry)) == 0)
                std::memcpy(bytes.data() + at, &recordType, 8);
    }
    return bytes;
}

void WriteSeeds(const char* folder, uint32_t olderCrc)
{
    const SeedShape shapes[] = {
        {0, 0, 1, 0, false, false},  {1, 3, 2, 1, false, false},     {2, 6, 3, 2, false, false},
        {3, 9, 4, 2, false, false},  {2, 5000, 8, 4, true, false},   {1, 0, 28, 0, false, false},
        {1, 0, 62, 0, false, false}, {1, 0, 200, 0, false, false},   {0, 0, 1, 12, false, false},
        {0, 0, 1, 24, true, false},  {0, 40000, 1, 0, false, false}, {0, 0x40000, 1, 0, true, false},
        {1, 3, 1, 0, false, true},   {0, 5000, 1, 0, true, true},
    };
    int seed = 0;
    for (const SeedShape& shape : shapes)
        WriteSeedBytes(folder, seed++, ".vsm", WriteSeed(shape, olderCrc));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMetaStreamFuzz();
    // Containers inside containers serialise through their own serialisers too.
    RegisterContainerSerialize<DCArray<DCArray<Vector3>>>();
    RegisterContainerSerialize<DCArray<Vector3>>();
    StartVersionFileFolder("metastream");
    const uint32_t olderCrc =
        SaveOlderLayout(GetMetaClassDescription<FuzzRecordV1>(), GetMetaClassDescription<FuzzRecord>());
    if (const char* folder = std::getenv("METASTREAM_FUZZ_SEEDS"))
        WriteSeeds(folder, olderCrc);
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
