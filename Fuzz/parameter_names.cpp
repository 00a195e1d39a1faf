// libFuzzer target of the effect parameter names: any text is looked up as a shader resource name
// (FindEffectParameterType, with ParseEffectParameterName's compared part) and as a uniform member
// name. A found type's name must equal the compared part, which must lie inside the text; a found
// member's name must equal the whole text. With PARAMETER_NAMES_FUZZ_SEEDS=<folder> set, seeds (the
// type names with and without the sampler prefix and member suffixes) are first written there.

#include "FuzzSupport.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectUniformMember.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void WriteParameterNameSeeds(const char* folder)
{
    int index = 0;
    for (int32_t type = 0; type < kEffectParameterTypeCount; type += 7)
    {
        const std::string name = GetEffectParameterDesc(type)->mName;
        for (const std::string& seed : {name, "samp_" + name, name + ".x", name.substr(0, name.size() - 1)})
            WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed.begin(), seed.end()));
    }
    const std::string member = GetEffectUniformMember(0)->mName;
    WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(member.begin(), member.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BuildEffectParameterTables();
    if (const char* folder = std::getenv("PARAMETER_NAMES_FUZZ_SEEDS"))
        WriteParameterNameSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The names are zero-terminated texts: an input's bytes up to its first zero.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* begin = text.c_str();
    const size_t textLength = std::strlen(begin);

    uint32_t length = 0;
    const char* part = ParseEffectParameterName(begin, length);
    if (part < begin || part + length > begin + textLength)
        std::abort();

    const int32_t type = FindEffectParameterType(begin);
    if (type < -1 || type >= kEffectParameterTypeCount)
        std::abort();
    if (type >= 0)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        if (desc->mNameLength != length || std::memcmp(desc->mName, part, length) != 0)
            std::abort();
    }

    const int32_t member = FindEffectUniformMember(begin);
    if (member < -1 || member >= kEffectUniformMemberCount)
        std::abort();
    if (member >= 0 && std::strcmp(GetEffectUniformMember(member)->mName, begin) != 0)
        std::abort();
    return 0;
}
