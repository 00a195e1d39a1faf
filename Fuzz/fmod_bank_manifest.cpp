// libFuzzer target of the FMOD stand-in's bank manifest reader: any bytes are a manifest (whose
// entries must write and read back the same), a bank of other tools (no entries) or refused (no
// entries). With FMOD_BANK_MANIFEST_FUZZ_SEEDS=<folder> set, seeds written by the manifest writer
// are put there.

#include "FuzzSupport.h"
#include "fmod/FmodBankManifest.h"

namespace
{
void WriteManifestSeeds(const char* folder)
{
    fmodstandin::BankManifest manifest;
    FMOD_GUID guid;
    guid.Data1 = 0x12345678;
    manifest.entries.push_back({false, guid, 2500, "event:/Music/Theme"});
    guid.Data4[7] = 1;
    manifest.entries.push_back({true, guid, 0, "bus:/SFX"});
    const std::string text = fmodstandin::WriteBankManifest(manifest);
    WriteSeedBytes(folder, 0, ".bank", std::vector<uint8_t>(text.begin(), text.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("FMOD_BANK_MANIFEST_FUZZ_SEEDS"))
        WriteManifestSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fmodstandin::BankManifest manifest;
    const fmodstandin::BankManifestRead result = fmodstandin::ReadBankManifest(data, size, manifest);
    if (result != fmodstandin::BankManifestRead::Manifest)
    {
        if (!manifest.entries.empty())
            std::abort();
        return 0;
    }
    const std::string written = fmodstandin::WriteBankManifest(manifest);
    fmodstandin::BankManifest again;
    if (fmodstandin::ReadBankManifest(written.data(), written.size(), again) !=
            fmodstandin::BankManifestRead::Manifest ||
        again.entries.size() != manifest.entries.size() || fmodstandin::WriteBankManifest(again) != written)
        std::abort();
    return 0;
}
