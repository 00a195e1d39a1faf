// libFuzzer target of the bundle reader: reads the input as a bundle file (entry table and data
// section), then every entry from its stored bytes: props as described records and nested bundles
// recursively, to the nesting limit. The bundle read is then written again, which copies every
// stored entry from the data of the input.
// With BUNDLE_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's bundle writer:
// an empty bundle, bundles of a few and of many entries, long names, and bundles nested three deep.

#include "FuzzSupport.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourcesStartUp.h"
#include "resources/bundle/ResourceBundle.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
struct FuzzProp
{
    int32_t mValue = 0;
    String mText;
};
} // namespace

template <>
struct MetaTypeDescriber<FuzzProp>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        static FuzzProp probe;
        BeginDescription<FuzzProp>(d, "FuzzProp");
        d->mpExt = "prop";
        AddMemberRows(d, sMembers,
                      {{"mValue", OffsetIn(probe, &probe.mValue), &GetMetaClassDescription<int32_t>},
                       {"mText", OffsetIn(probe, &probe.mText), &GetMetaClassDescription<String>}});
    }
};

namespace
{
MetaClassDescription* BundleType()
{
    return GetMetaClassDescription<ResourceBundle>();
}

// Reads a bundle from the stream; false when the stream is not one.
bool ReadBundle(const Ptr<DataStream>& source, ResourceBundle& bundle)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    const bool read = MetaSerializeObject(&stream, &bundle, BundleType()) == eMetaOp_Succeed;
    stream.Close();
    return read;
}

void ReadEntries(ResourceBundle& bundle, int32_t depth)
{
    for (int32_t i = 0; i < bundle.GetEntryCount(); ++i)
    {
        ResourceBundle::ResourceInfo& entry = bundle.GetEntry(i);
        (void)entry.GetNameText();
        Ptr<DataStream> bytes = bundle.OpenResourceStream(entry.mResNameSymbol);
        if (!bytes)
            continue;
        if (entry.mpType == BundleType())
        {
            if (depth + 1 >= ResourceBundle::kMaxNesting)
                continue;
            ResourceBundle nested;
            if (ReadBundle(bytes, nested))
                ReadEntries(nested, depth + 1);
        }
        else if (entry.mpType == GetMetaClassDescription<FuzzProp>())
        {
            FuzzProp prop;
            MetaStream stream;
            if (stream.Attach(bytes, eMetaStreamMode_Read, MetaStreamParams()))
                MetaSerializeObject(&stream, &prop, entry.mpType);
            stream.Close();
        }
    }
}

// A bundle written to memory by the engine's writer.
std::vector<uint8_t> WriteBundle(ResourceBundle& bundle)
{
    const ResourceAddress address(Symbol("fuzz.bundle"), ResourceAddress::eScheme_Memory);
    MetaStream stream;
    if (!stream.AttachForWrite(&address, MetaStreamParams()))
        return {};
    const int32_t result = MetaSerializeObject(&stream, &bundle, BundleType());
    Ptr<DataStream> written;
    stream.CloseAndDetach(written);
    if (result != eMetaOp_Succeed || !written)
        return {};
    return StreamBytes(written);
}

// An object held by a cache record of its own, so a bundle can take it in as an outside resource.
HandleBase CacheObject(const std::string& name, void* pObject, MetaClassDescription* pType)
{
    return ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache),
                                         pObject, pType);
}

// A bundle of `count` props (nested `depth` more bundles deep in its last entry), held by the cache.
HandleBase MakeSeedBundle(const std::string& tag, int32_t count, size_t textBytes, int32_t depth)
{
    auto* bundle = new ResourceBundle();
    HandleBase handle = CacheObject(tag + ".bundle", bundle, BundleType());
    for (int32_t i = 0; i < count; ++i)
    {
        auto* prop = new FuzzProp();
        prop->mValue = i;
        prop->mText = std::string(textBytes, static_cast<char>('a' + i % 26)).c_str();
        bundle->AddResource(CacheObject(tag + "_entry_with_a_long_name_" + std::to_string(i) + ".prop", prop,
                                        GetMetaClassDescription<FuzzProp>()));
    }
    if (depth > 0)
        bundle->AddResource(MakeSeedBundle(tag + "n", 2, 8, depth - 1));
    return handle;
}

void WriteSeeds(const char* folder)
{
    struct Shape
    {
        int32_t mCount;
        size_t mTextBytes;
        int32_t mDepth;
    };
    const Shape shapes[] = {{0, 0, 0}, {1, 3, 0}, {3, 40, 0}, {200, 2, 0}, {2, 5000, 0}, {1, 4, 1}, {2, 4, 3}};
    int seed = 0;
    for (const Shape& shape : shapes)
    {
        HandleBase handle = MakeSeedBundle("seed" + std::to_string(seed), shape.mCount, shape.mTextBytes, shape.mDepth);
        WriteSeedBytes(folder, seed++, ".bundle", WriteBundle(*static_cast<ResourceBundle*>(handle.GetObject())));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    GetMetaClassDescription<FuzzProp>();
    BundleType();
    if (const char* folder = std::getenv("BUNDLE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateNamedBufferStream(Symbol("fuzz"), const_cast<uint8_t*>(data), size);
    ResourceBundle bundle;
    if (!ReadBundle(source, bundle))
        return 0;
    ReadEntries(bundle, 0);
    WriteBundle(bundle);
    return 0;
}
