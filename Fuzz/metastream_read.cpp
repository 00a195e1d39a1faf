// libFuzzer target of the binary meta stream reader: attaches the input as a meta stream and reads
// described objects, containers, symbols, blocks, a nested stream and a version-file body from it.
// With METASTREAM_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's own
// meta stream writer.

#include "containers/ContainerSerialize.h"
#include "core/AllocatorSetup.h"
#include "core/AsyncHeap.h"
#include "core/String.h"
#include "core/Symbol.h"
#include "core/Vector3.h"
#include "meta/MetaOperations.h"
#include "meta/MetaRegistration.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    static void Add(MetaClassDescription* d, MetaMemberDescription& m, const char* name, int64_t offset,
                    MetaClassDescription* type)
    {
        m.mpName = name;
        m.mOffset = offset;
        m.mpMemberDesc = type;
        d->AddMember(&m);
    }
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[7];
        // The record holds containers (not standard layout): offsets are measured on an object.
        static FuzzRecord probe;
        auto offset = [](const void* member) {
            return static_cast<int64_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&probe));
        };
        d->Initialize("FuzzRecord");
        d->mClassSize = sizeof(FuzzRecord);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<FuzzRecord>::kTable;
        Add(d, sMembers[0], "mId", offset(&probe.mId), GetMetaClassDescription<int>());
        Add(d, sMembers[1], "mName", offset(&probe.mName), GetMetaClassDescription<String>());
        Add(d, sMembers[2], "mPoints", offset(&probe.mPoints), RegisterContainerSerialize<DCArray<Vector3>>());
        Add(d, sMembers[3], "mTable", offset(&probe.mTable), RegisterContainerSerialize<Map<String, int>>());
        Add(d, sMembers[4], "mTags", offset(&probe.mTags), RegisterContainerSerialize<List<Symbol>>());
        Add(d, sMembers[5], "mNames", offset(&probe.mNames), RegisterContainerSerialize<Set<String>>());
        Add(d, sMembers[6], "mbFlag", offset(&probe.mbFlag), GetMetaClassDescription<bool>());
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
        std::vector<uint8_t> bytes(target->GetSize());
        DataStreamOp op;
        op.mpBuffer = bytes.data();
        op.mSize = static_cast<uint32_t>(bytes.size());
        target->Read(op);
        const std::string path = std::string(folder) + "/seed" + std::to_string(seed) + ".vsm";
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AsyncHeap::Create();
    InitializeAllocators();
    RegisterIntrinsicMetaTypes();
    RegisterCoreValueMetaTypes();
    RegisterSerializeOperations();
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
