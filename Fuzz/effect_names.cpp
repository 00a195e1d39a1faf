// libFuzzer target of the effect variant names: any text is read as a feature list, a macro mask, an
// effect type name, a feature token and a quality name, and each found index must lie inside its
// table; the feature key it parses is written back as a variant name into buffers of 0 to 48 bytes,
// which must stay terminated and cut inside their size, and the name written back must parse to the
// same features when a whole buffer holds it. With EFFECT_NAMES_FUZZ_SEEDS=<folder> set, seeds (the
// variant names of a few types, with and without material keys and extensions) are first written there.

#include "FuzzSupport.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/EffectNameParsers.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr uint32_t kLargestBuffer = 48;

// The features whose suffix is "_" and one token: a name splits back into them. The others ("_NEWDOF_LOW",
// "HBAO_RN", ...) are stored with the "_" or without a leading one, and do not read back by design.
EffectFeatureKey gReadableFeatures;

void FindReadableFeatures()
{
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
    {
        const char* suffix = GetEffectFeatureDesc(feature)->mSuffix;
        if (suffix[0] == '_' && std::strchr(suffix + 1, '_') == nullptr)
            gReadableFeatures.Set(feature);
    }
}

void WriteEffectNameSeeds(const char* folder)
{
    int index = 0;
    for (int32_t type = 0; type < kEffectTypeCount; type += 9)
    {
        const EffectTypeDesc* desc = GetEffectTypeDesc(type);
        EffectFeatureKey key = desc->mAllowed;
        char name[512];
        for (uint64_t materialKey : {uint64_t{0}, uint64_t{0x12345678ABull}})
        {
            BuildEffectMacroName(name, sizeof(name), type, key, type % 4, materialKey, false, ".fxo");
            WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(name, name + std::strlen(name)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BuildRenderTechniqueTables();
    FindReadableFeatures();
    if (const char* folder = std::getenv("EFFECT_NAMES_FUZZ_SEEDS"))
        WriteEffectNameSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The names are zero-terminated texts: an input's bytes up to its first zero.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* name = text.c_str();

    EffectFeatureKey key;
    const bool bFound = ParseEffectFeatureList(name, key);
    if (bFound != (key != EffectFeatureKey{}) || key.mWords[2] >> (kEffectFeatureCount - 64) != 0)
        std::abort();
    const uint64_t materialKey = ParseEffectMacroMask(name);

    const int32_t type = FindEffectTypeByName(name);
    if (type < -1 || type >= kEffectTypeCount)
        std::abort();
    const int32_t feature = FindEffectFeatureByName(name);
    if (feature < -1 || feature >= kEffectFeatureCount)
        std::abort();
    const int32_t quality = FindEffectTechniqueByName(name);
    if (quality < -1 || quality >= kEffectQualityCount)
        std::abort();

    // Written back into every buffer size up to the largest, each ending where its heap block ends so
    // that the address sanitizer sees a write past it (one byte in front keeps a size of 0 a real block).
    std::string whole;
    for (uint32_t bufferSize = 0; bufferSize <= kLargestBuffer; ++bufferSize)
    {
        char* buffer = static_cast<char*>(std::malloc(bufferSize + 1)) + 1;
        const uint32_t length =
            BuildEffectMacroName(buffer, bufferSize, type, key, quality, materialKey, (size & 1) != 0, nullptr);
        if (bufferSize == 0 ? length != 0
                            : (length >= bufferSize || buffer[length] != '\0' || std::strlen(buffer) != length))
            std::abort();
        if (bufferSize == kLargestBuffer)
            whole.assign(buffer, length);
        std::free(buffer - 1);
    }
    if (whole.size() + 1 < kLargestBuffer)
    {
        EffectFeatureKey again;
        ParseEffectFeatureList(whole.c_str(), again);
        // Every readable feature written is read back; reading may find more (a type name can spell one).
        for (int word = 0; word < 3; ++word)
        {
            const uint32_t written = key.mWords[word] & gReadableFeatures.mWords[word];
            if ((again.mWords[word] & written) != written)
                std::abort();
        }
    }
    return 0;
}
