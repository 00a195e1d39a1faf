// libFuzzer target of the preload package readers: every input is read as a meta stream holding a
// scene package and, separately, a dialog package; a package that reads is written again, read back
// and written once more: the two writings must be equal. With PRELOAD_PACKAGE_FUZZ_SEEDS=<folder>
// set, seeds are first written there by the engine's writer: empty packages, scene packages of a
// few and of many keys, dialog packages with several dialogs, seen times, extra scenes and start
// nodes.

#include "FuzzSupport.h"
#include "resources/ResourcesStartUp.h"
#include "resources/preload/PreloadPackage.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using Dialog = PreloadPackage::RuntimeDataDialog;

template <class T>
Ptr<DataStream> Write(T& package)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.preloadpackage"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &package, GetMetaClassDescription<T>());
    stream.Close();
    return target;
}

template <class T>
bool Read(const Ptr<DataStream>& source, T& package)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &package, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

// Reads, writes, reads back and writes again; the writings must match.
template <class T>
void Check(const Ptr<DataStream>& source)
{
    T package;
    if (!Read(source, package))
        return;
    const Ptr<DataStream> first = Write(package);
    T again;
    if (!Read(first, again))
        abort();
    if (StreamBytes(first) != StreamBytes(Write(again)))
        abort();
}

PreloadPackage::ResourceKey Key(const std::string& name)
{
    return PreloadPackage::ResourceKey{Symbol(name.c_str()), Symbol("PropertySet").GetCRC()};
}

void WriteSeeds(const char* folder)
{
    int32_t index = 0;
    PreloadPackage::RuntimeDataScene empty;
    WriteSeedFile(folder, index++, ".preloadpackagerts", Write(empty));
    for (int32_t count : {3, 17, 300})
    {
        PreloadPackage::RuntimeDataScene scene;
        for (int32_t i = 0; i < count; ++i)
            *scene.mResources.AddDefault() = Key("resource" + std::to_string(i) + ".prop");
        WriteSeedFile(folder, index++, ".preloadpackagerts", Write(scene));
    }
    Dialog emptyDialog;
    WriteSeedFile(folder, index++, ".preloadpackagertd", Write(emptyDialog));
    Dialog dialog;
    for (int32_t d = 0; d < 4; ++d)
    {
        Dialog::DlgObjIdAndResourceVector* vector = dialog.mDialogResourceVectors.AddDefault();
        vector->mID = DlgObjID(Symbol(("dialog" + std::to_string(d)).c_str()));
        for (int32_t i = 0; i < 5 * d; ++i)
        {
            Dialog::DialogResourceInfo* info = vector->mVector.AddDefault();
            info->mResourceKey = Key("line" + std::to_string(d) + "_" + std::to_string(i) + ".prop");
            info->mResourceSeenTimes.mfEarliest = 0.5f * static_cast<float>(i);
            info->mResourceSeenTimes.mfLatest = 0.5f * static_cast<float>(i) + 3.0f;
            if (i % 3 == 0)
                info->mResourceSeenTimes.mAdditionalScenes.insert(Symbol(("scene" + std::to_string(i)).c_str()));
        }
        Dialog::DlgObjIdAndStartNodeOffset* start = dialog.mStartNodeOffsets.AddDefault();
        start->mID = vector->mID;
        start->mOffset.mStartNodeChain = DlgObjID(Symbol(("chain" + std::to_string(d)).c_str()));
        start->mOffset.fStartTimeSeconds = 1.25f * static_cast<float>(d);
        start->mOffset.mfMinDurationToPreload = 2.0f;
    }
    WriteSeedFile(folder, index++, ".preloadpackagertd", Write(dialog));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToResources);
    if (const char* folder = std::getenv("PRELOAD_PACKAGE_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> scene =
        CreateBufferStream(ResourceAddress(Symbol("input.preloadpackagerts"), ResourceAddress::eScheme_Memory),
                           const_cast<uint8_t*>(data), size);
    Check<PreloadPackage::RuntimeDataScene>(scene);
    Ptr<DataStream> dialog =
        CreateBufferStream(ResourceAddress(Symbol("input.preloadpackagertd"), ResourceAddress::eScheme_Memory),
                           const_cast<uint8_t*>(data), size);
    Check<Dialog>(dialog);
    return 0;
}
