// libFuzzer target of the property file reader: every input is read as a meta stream holding one
// PropertySet; a set that reads is written again, read back and written once more: the two writings must be equal. With
// PROPERTY_SET_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's writer: sets
// with typed keys, with stored parents, with embedded sets.

#include "FuzzSupport.h"
#include "core/text/String.h"
#include "properties/PropertiesStartUp.h"
#include "properties/PropertySet.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdint>
#include <cstdlib>

namespace
{
Ptr<DataStream> WriteSet(PropertySet& set)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.prop"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &set, GetMetaClassDescription<PropertySet>());
    stream.Close();
    return target;
}

bool ReadSet(const Ptr<DataStream>& source, PropertySet& set)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &set, GetMetaClassDescription<PropertySet>()) == eMetaOp_Succeed;
}

void WriteSeeds(const char* folder)
{
    PropertySet plain;
    plain.SetKeyValue(Symbol("Enable V-Sync"), true);
    plain.SetKeyValue(Symbol("Render - Feature Level"), 11);
    plain.SetKeyValue(Symbol("Render - Level Intensity"), 0.5f);
    plain.SetKeyValue(Symbol("Game Language"), String("english"));
    WriteSeedFile(folder, 0, ".prop", WriteSet(plain));

    PropertySet withParents(plain);
    withParents.AppendUnlinkedParent(Handle<PropertySet>::HandleFromName(Symbol("project.prop")));
    withParents.AppendUnlinkedParent(Handle<PropertySet>::HandleFromName(Symbol("module_scene.prop")));
    WriteSeedFile(folder, 1, ".prop", WriteSet(withParents));

    PropertySet nested;
    nested.SetKeyValue(Symbol("inner"), plain);
    nested.SetKeyValue(Symbol("count"), 3);
    WriteSeedFile(folder, 2, ".prop", WriteSet(nested));

    PropertySet empty;
    WriteSeedFile(folder, 3, ".prop", WriteSet(empty));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    if (const char* folder = std::getenv("PROPERTY_SET_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.prop"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    PropertySet set;
    if (!ReadSet(source, set))
        return 0;
    (void)set.GetNumKeys(true);
    (void)set.GetKeyValuePtr(Symbol("Enable V-Sync"), true);
    // What reads must write, read back, and write again as the same bytes.
    const Ptr<DataStream> first = WriteSet(set);
    PropertySet again;
    if (!ReadSet(first, again) || StreamBytes(WriteSet(again)) != StreamBytes(first))
        std::abort();
    return 0;
}
