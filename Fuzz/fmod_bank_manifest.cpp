// libFuzzer target of the FMOD stand-in's bank manifest reader: any bytes are a manifest of version
// 1 or 2 (whose entries, attributes and waves must write and read back the same), a bank of other
// tools (nothing read) or refused whole (nothing read). With FMOD_BANK_MANIFEST_FUZZ_SEEDS=<folder> set, seeds written
// by the manifest writer are put there.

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
    const std::string version1 = fmodstandin::WriteBankManifest(manifest);
    WriteSeedBytes(folder, 0, ".bank", std::vector<uint8_t>(version1.begin(), version1.end()));

    fmodstandin::BankManifestEntry& theme = manifest.entries[0];
    theme.oneShot = true;
    theme.is3D = true;
    theme.hasCue = true;
    theme.parameters.push_back({"Stop Trigger", 0, 0.0f, 1.0f, 0.0f});
    theme.userProperties.push_back({"IgnorePlayerOrigin", fmodstandin::BankUserPropertyType::Boolean, 1, 0.0f, ""});
    theme.userProperties.push_back({"Mood", fmodstandin::BankUserPropertyType::String, 0, 0.0f, "calm"});
    theme.plays = fmodstandin::BankEventPlays::Wave;
    theme.waveKey = "1234.wav";
    manifest.waves.push_back({"1234.wav", std::string("RIFF\n\0WAVE", 10)});
    const std::string version2 = fmodstandin::WriteBankManifest(manifest);
    WriteSeedBytes(folder, 1, ".bank", std::vector<uint8_t>(version2.begin(), version2.end()));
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
        if (!manifest.entries.empty() || !manifest.waves.empty())
            std::abort();
        return 0;
    }
    const std::string written = fmodstandin::WriteBankManifest(manifest);
    fmodstandin::BankManifest again;
    if (fmodstandin::ReadBankManifest(written.data(), written.size(), again) !=
            fmodstandin::BankManifestRead::Manifest ||
        again.entries.size() != manifest.entries.size() || again.waves.size() != manifest.waves.size() ||
        fmodstandin::WriteBankManifest(again) != written)
        std::abort();
    return 0;
}
