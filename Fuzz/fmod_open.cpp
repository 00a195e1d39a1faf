// libFuzzer target of the FMOD open hook: any file name is turned into a location and a resource or
// refused with "file not found"; an opened file reads to its end through the read hook, each read
// advancing by the bytes delivered. A folder location holds one file whose name the input may name.
// With FMOD_OPEN_FUZZ_SEEDS=<folder> set, seeds of good and bad names are written there.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "sound/FmodFileHooks.h"
#include "sound/SoundStartUp.h"

#include <cinttypes>
#include <cstring>
#include <fstream>

namespace
{
std::string FmodFuzzName(const char* resource)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%" PRIx64 "/%" PRIx64, Symbol("<FmodFuzz>/").GetCRC(),
                  Symbol(resource).GetCRC());
    return text;
}

void WriteFmodOpenSeeds(const char* folder)
{
    int seed = 0;
    for (const std::string& name : {FmodFuzzName("bank.bank"), FmodFuzzName("absent.bank"), std::string("12/34"),
                                    std::string("no slash"), std::string(300, 'f') + "/1"})
        WriteSeedBytes(folder, seed++, ".txt", std::vector<uint8_t>(name.begin(), name.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fmod_open_fuzz";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "bank.bank", std::ios::binary) << std::string(5000, 'b');
    RequireFuzzSetUp(ResourceConcreteLocation_Directory::Create(
                         Symbol("<FmodFuzz>/"), String((folder.string() + "/").c_str()), false) != nullptr,
                     "the folder location");
    if (const char* seeds = std::getenv("FMOD_OPEN_FUZZ_SEEDS"))
        WriteFmodOpenSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    uint32_t fileSize = 0;
    void* handle = nullptr;
    const FMOD_RESULT opened = FmodFileOpen(name.c_str(), &fileSize, &handle, nullptr);
    if (opened != FMOD_OK)
    {
        if (opened != FMOD_ERR_FILE_NOTFOUND || handle != nullptr)
            std::abort();
        return 0;
    }
    uint32_t total = 0;
    char buffer[1024];
    for (;;)
    {
        uint32_t got = 0;
        const FMOD_RESULT read = FmodFileRead(handle, buffer, sizeof(buffer), &got, nullptr);
        total += got;
        if (got > sizeof(buffer) || total > fileSize)
            std::abort();
        if (read == FMOD_ERR_FILE_EOF)
            break;
        if (read != FMOD_OK)
            std::abort();
    }
    if (total != fileSize)
        std::abort();
    FmodFileClose(handle, nullptr);
    return 0;
}
