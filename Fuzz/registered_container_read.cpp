// libFuzzer target of the registered container, bit-set and range instantiations and of the rows
// the type tables hold family by family: the first byte picks a container (the instantiation
// tables, then the start-up container list), or, when it is 0xFF, the second byte picks a row of
// the families (animated values and their samples, acting and idle records, head builders and
// small records, blend graphs, phoneme tables and style idle transitions); the rest is read into
// a fresh object of it as a binary meta stream and as a JSON document of both formats. With
// REGISTERED_CONTAINER_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's own writers: every
// instantiation empty, with one element and with three, and every row's new object.

#include "FuzzSupport.h"
#include "containers/ContainerInterface.h"
#include "core/text/Symbol.h"
#include "meta/ContainerInstantiationTables.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "movement/MovementStartUp.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStream_JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
std::vector<MetaClassDescription*> gTypes;
std::vector<MetaClassDescription*> gTableRows;
constexpr uint8_t kTableRowSelector = 0xFF;

// The rows the type tables' golden files hold (types that make no object by type are left out).
const char* const kTableRowNames[] = {
    "KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey>",
    "KeyframedValue<Handle<Chore>>",
    "KeyframedValue<QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>>",
    "KeyframedValue<Transform>",
    "KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey>::Sample",
    "KeyframedValue<Handle<Chore>>::Sample",
    "KeyframedValue<QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>>::Sample",
    "KeyframedValue<Transform>::Sample",
    "CompressedPathBlockingValue",
    "CompressedPathBlockingValue::CompressedPathInfoKey",
    "SkeletonPoseValue",
    "SkeletonPoseValue::BoneEntry",
    "SkeletonPoseValue::Sample",
    "CompressedSkeletonPoseKeys",
    "SingleQuaternionValue",
    "SingleVector3Value",
    "QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>",
    "QXVertexBufferSample<QXPositionSampleData,QXHeapAllocator>",
    "AutoActStatus",
    "Guide",
    "IdleSlotDefaults",
    "IdleTransitionSettings",
    "PhonemeKey",
    "ClipResourceFilter",
    "PerAgentClipResourceFilter",
    "FilterArea",
    "StringFilter",
    "LanguageLookupMap",
    "DlgNodeInstanceParallel::ElemInstanceData",
    "Matrix4",
    "ResourceGroups",
    "LogicGroup",
    "CompressedPhonemeKeys",
    "CompressedQuaternionKeys2",
    "CompressedSkeletonPoseKeys2",
    "CompressedTransformKeys",
    "CompressedVector3Keys2",
    "CompressedVertexNormalKeys",
    "CompressedVertexPositionKeys",
    "Rule",
    "LogicGroup::LogicItem",
    "PathSegment",
    "HermiteCurvePathSegment",
    "DateStamp",
    "BitSetBase<3>",
    "BitSetBase<9>",
    "DCArray<Handle<Chore>>",
    "List<Handle<Chore>>",
    "DCArray<Handle<AnimOrChore>>",
    "List<Handle<AnimOrChore>>",
    "Map<String,AnimOrChore,less<String>>",
    "DCArray<Handle<SoundData>>",
    "List<Handle<SoundData>>",
    "DCArray<Handle<AudioData>>",
    "List<Handle<AudioData>>",
    "CorrespondencePoint",
    "BlendEntry",
    "BlendGraph",
    "BlendGraphManager",
    "PhonemeTable",
    "PhonemeTable::PhonemeEntry",
    "StyleIdleTransitionsRes",
    "Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>",
    "Map<String,PhonemeTable::PhonemeEntry,less<String>>",
};

void CollectTableRows()
{
    for (const char* name : kTableRowNames)
    {
        MetaClassDescription* type = FindMetaClassDescription(Symbol(name));
        if (type && type->mpVTable && type->mpVTable->mpNew)
            gTableRows.push_back(type);
    }
}

void CollectTypes()
{
    size_t count = 0;
    const ContainerInstantiationGetter* rows = GetContainerInstantiationTable(count);
    for (size_t i = 0; i < count; ++i)
        gTypes.push_back(rows[i]());
    const ContainerDescriptionGetter* containers = GetContainerRegistrationTable(count);
    for (size_t i = 0; i < count; ++i)
        gTypes.push_back(containers[i]());
}

// Fills a fresh object with `elements` default elements (containers) or a byte pattern (the bit
// sets and the range, which are plain words).
void Fill(void* object, MetaClassDescription* type, int elements)
{
    auto* container =
        static_cast<ContainerInterface*>(type->CastToBase(object, GetMetaClassDescription<ContainerInterface>()));
    if (!container)
    {
        auto* bytes = static_cast<uint8_t*>(object);
        for (int32_t i = 0; i < type->mClassSize; ++i)
            bytes[i] = static_cast<uint8_t>(elements * 37 + i);
        return;
    }
    for (int i = 0; i < elements; ++i)
        container->AddElement(container->GetSize(), nullptr, nullptr, nullptr);
}

void WriteSeed(const char* folder, int& seed, const std::vector<uint8_t>& selector, MetaStream& stream, void* object,
               MetaClassDescription* type)
{
    Ptr<DataStream> target = CreateMemoryStream(ResourceAddress(), nullptr);
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, object, type);
    stream.Close();
    std::vector<uint8_t> bytes = StreamBytes(target);
    bytes.insert(bytes.begin(), selector.begin(), selector.end());
    WriteSeedBytes(folder, seed++, ".bin", bytes);
}

// One object's seeds: binary, then JSON of both formats.
void WriteObjectSeeds(const char* folder, int& seed, const std::vector<uint8_t>& selector, void* object,
                      MetaClassDescription* type)
{
    MetaStream binary;
    WriteSeed(folder, seed, selector, binary, object, type);
    for (int format : {MetaStream_JSON::eFormat_Versioned, MetaStream_JSON::eFormat_Plain})
    {
        MetaStream_JSON json(format);
        WriteSeed(folder, seed, selector, json, object, type);
    }
}

void WriteTableRowSeeds(const char* folder, int& seed)
{
    for (size_t r = 0; r < gTableRows.size() && r < 256; ++r)
    {
        MetaClassDescription* type = gTableRows[r];
        void* object = type->New();
        if (!object)
            continue;
        WriteObjectSeeds(folder, seed, {kTableRowSelector, static_cast<uint8_t>(r)}, object, type);
        type->Delete(object);
    }
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    WriteTableRowSeeds(folder, seed);
    // Selector 0xFF is the rows' escape.
    for (size_t t = 0; t < gTypes.size() && t < kTableRowSelector; ++t)
    {
        MetaClassDescription* type = gTypes[t];
        for (int elements : {0, 1, 3})
        {
            void* object = type->New();
            if (!object)
                continue;
            Fill(object, type, elements);
            WriteObjectSeeds(folder, seed, {static_cast<uint8_t>(t)}, object, type);
            type->Delete(object);
        }
    }
}

void ReadInto(MetaStream& stream, MetaClassDescription* type, const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return;
    void* object = type->New();
    if (object)
    {
        MetaSerializeObject(&stream, object, type);
        type->Delete(object);
    }
    stream.Close();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    RegisterContainerInstantiationTables();
    CollectTypes();
    CollectTableRows();
    if (const char* folder = std::getenv("REGISTERED_CONTAINER_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || gTypes.empty())
        return 0;
    MetaClassDescription* type = gTypes[data[0] % gTypes.size()];
    if (data[0] == kTableRowSelector && size >= 2 && !gTableRows.empty())
    {
        type = gTableRows[data[1] % gTableRows.size()];
        ++data;
        --size;
    }
    {
        MetaStream binary;
        ReadInto(binary, type, data + 1, size - 1);
    }
    for (int format : {MetaStream_JSON::eFormat_Versioned, MetaStream_JSON::eFormat_Plain})
    {
        MetaStream_JSON json(format);
        ReadInto(json, type, data + 1, size - 1);
    }
    return 0;
}
