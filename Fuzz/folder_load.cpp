// libFuzzer target of loading a game file the way the script function Load does: on the main thread
// (the one that started the engine), with a job scheduler running, so that file reads are jobs of
// the transfer queue. The input is the file of a real folder, mounted as a directory location in the
// root; its record is found by name, marked for load and loaded. The first byte picks the file's
// kind (property set, dialog, legacy dialog), the rest is the file. With
// FOLDER_LOAD_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's writers: a
// property set, the sample dialog and the sample legacy dialog, each also with its magic replaced
// by every older enciphered magic. At exit the target counts the loads that succeeded and failed,
// so a run shows that its inputs reached the loader.

#include "FuzzSupport.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceRootLocation.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/E2EDialog.h"
#include "support/E2ELegacyDialog.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The kinds of file, picked by the input's first byte.
const char* const kFileNames[] = {"fuzz.prop", "fuzz.dlog", "fuzz.dlg"};
constexpr size_t kKinds = sizeof(kFileNames) / sizeof(kFileNames[0]);

// The magics of the older enciphered streams, as stored.
constexpr uint32_t kEncipheredMagics[] = {0x4D424553, 0xFB4A1764, 0xEB794091, 0x64AFDEFB, 0x64AFDEAA, 0x64AFDEBB};

std::filesystem::path gFolder;
uint64_t gLoaded = 0;
uint64_t gFailed = 0;

void PrintFolderLoadOutcomes()
{
    std::fprintf(stderr, "folder_load: %llu loaded, %llu failed\n", static_cast<unsigned long long>(gLoaded),
                 static_cast<unsigned long long>(gFailed));
}

// A seed is the kind's byte followed by the file.
void WriteKindSeeds(const char* folder, int& seed, uint8_t kind, const Ptr<DataStream>& written)
{
    std::vector<uint8_t> file = StreamBytes(written);
    std::vector<uint8_t> bytes(1, kind);
    bytes.insert(bytes.end(), file.begin(), file.end());
    WriteSeedBytes(folder, seed++, ".bin", bytes);
    for (uint32_t magic : kEncipheredMagics)
    {
        for (int i = 0; i < 4 && 1 + i < static_cast<int>(bytes.size()); ++i)
            bytes[1 + i] = static_cast<uint8_t>(magic >> (8 * i));
        WriteSeedBytes(folder, seed++, ".bin", bytes);
    }
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    PropertySet set;
    set.SetKeyValue(Symbol("fuzz key"), 7, true);
    WriteKindSeeds(folder, seed, 0, WriteFuzzObject(set));
    Dlg dialog;
    E2EDialog::Build(dialog);
    WriteKindSeeds(folder, seed, 1, WriteFuzzObject(dialog));
    DialogResource legacy;
    E2ELegacyDialog::Build(legacy);
    WriteKindSeeds(folder, seed, 2, WriteFuzzObject(legacy));
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDialog);
    gFolder = std::filesystem::temp_directory_path() / ("engine_fuzz_folder_load_" + std::to_string(::getpid()));
    RemoveFolder();
    std::error_code error;
    RequireFuzzSetUp(std::filesystem::create_directories(gFolder, error), "game folder");
    std::atexit(&RemoveFolder);
    // The files exist before the folder is mounted; each input only rewrites one.
    for (const char* name : kFileNames)
        std::ofstream(gFolder / name, std::ios::binary);
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<FuzzGame>/"), String(gFolder.c_str()), false);
    Ptr<ResourceLogicalLocation> root = GetRootLocation();
    RequireFuzzSetUp(location && root && root->AddChild(Symbol("FuzzGame"), 1, location.Get()),
                     "game folder mounted in the root");
    RequireFuzzSetUp(ObjCacheMgr::Get() != nullptr, "object cache");
    std::atexit(&PrintFolderLoadOutcomes);
    if (const char* folder = std::getenv("FOLDER_LOAD_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* name = kFileNames[data[0] % kKinds];
    std::ofstream(gFolder / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    HandleBase handle =
        ObjCacheMgr::Get()->FindOrCreateFromString(ResourceAddressString(name, ResourceAddress::eScheme_Locator));
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
        std::abort();
    record->MarkForLoad();
    if (record->Load())
        ++gLoaded;
    else
        ++gFailed;
    ObjCacheMgr::Get()->UnloadHandle(handle);
    return 0;
}
