// libFuzzer target of the cloud sync manifests as start-up reads them: the input is the content of
// "<CloudUser>/L.mft", read back and applied to a new location as a committed answer. An empty
// manifest is deleted, any other is left on disk; an accepted one gives every record the state
// noaction, a file name that is one plain path component and the action the manifest stored; a
// refused one adds no record. With CLOUD_MANIFEST_FUZZ_SEEDS=<folder> set, seeds are first written
// there: bodies as the engine's writer writes them.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "network/NetworkStartUp.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include <cstdlib>
#include <string>

namespace
{

Ptr<ResourceConcreteLocation> gUser;

void WriteSeeds(const char* folder)
{
    CloudLocation location{String("L")};
    location.mKind = eCloudLocationKind_UserDataSync;
    const char* names[] = {"save.dat", "prefs.prop"};
    const uint32_t actions[] = {eCloudFileAction_Upload, eCloudFileAction_Download};
    for (int i = 0; i < 2; ++i)
    {
        CloudFileInfo& file = location.mFiles[String(names[i])];
        file.mFileName = names[i];
        file.mAction = actions[i];
        file.mServerHash = "6f5902ac237024bdd0c176cb93063dc4";
        file.mSize = 12;
        file.mLocalState = eCloudFileLocalState_Changed;
    }
    String body;
    location.WriteSessionBody(body);
    WriteSeedBytes(folder, 0, ".mft", std::vector<uint8_t>(body.c_str(), body.c_str() + body.length()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    char pattern[] = "/tmp/fuzz_cloud_manifest_XXXXXX";
    RequireFuzzSetUp(mkdtemp(pattern) != nullptr, "temporary folder");
    gUser = ResourceConcreteLocation_Directory::Create(Symbol(kCloudUserLocationName), String(pattern), false);
    RequireFuzzSetUp(static_cast<bool>(gUser), "\"<CloudUser>/\" location");
    if (const char* folder = std::getenv("CLOUD_MANIFEST_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Symbol name("L.mft");
    {
        Ptr<DataStream> stream = gUser->CreateResource(String("L.mft"), ResourceOpenMode::ReadWrite);
        RequireFuzzSetUp(static_cast<bool>(stream), "manifest written");
        DataStreamOp op;
        op.mpBuffer = const_cast<uint8_t*>(data);
        op.mSize = static_cast<uint32_t>(size);
        if (size != 0 && (!stream->Write(op) || op.mProcessed != size))
            std::abort();
    }
    CloudLocation location{String("L")};
    location.mRequestKind = eCloudRequestKind_Commit;
    String text;
    bool accepted = NetworkCloudSync::ReadManifest(location, text);
    if (gUser->HasResource(name) != (size != 0))
        std::abort();
    accepted = accepted && NetworkCloudSync::ReadSessionResponse(location, text);
    if (!accepted && !location.mFiles.empty())
        std::abort();
    for (const auto& [name, file] : location.mFiles)
        if (file.mState != eCloudFileAction_NoAction || !ResourceDirectory::IsPlainFileName(name))
            std::abort();
    gUser->Delete(name);
    return 0;
}
