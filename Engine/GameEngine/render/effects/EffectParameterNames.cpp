#include "render/effects/EffectParameterNames.h"

#include <bit>
#include <cstring>

namespace
{

constexpr char kSamplerPrefix[] = "samp_";
constexpr size_t kSamplerPrefixLength = sizeof(kSamplerPrefix) - 1;
constexpr char kNameSeparator[] = ", ";

// Bits 122-127 of the last word are not types.
constexpr uint32_t kLastWordTypeBits = (1u << (kEffectParameterTypeCount - 96)) - 1;

} // namespace

const char* ParseEffectParameterName(const char* text, uint32_t& length)
{
    if (std::strncmp(text, kSamplerPrefix, kSamplerPrefixLength) == 0)
        text += kSamplerPrefixLength;
    const char* dot = std::strchr(text, '.');
    length = static_cast<uint32_t>(dot != nullptr ? dot - text : std::strlen(text));
    return text;
}

int32_t FindEffectParameterType(const char* text)
{
    uint32_t length = 0;
    const char* name = ParseEffectParameterName(text, length);
    for (int32_t type = 0; type < kEffectParameterTypeCount; ++type)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        if (desc->mName != nullptr && desc->mNameLength == length && std::memcmp(desc->mName, name, length) == 0)
            return type;
    }
    return -1;
}

int32_t CountEffectParameterTypes(const EffectParameterMask& mask)
{
    return std::popcount(mask.mWords[0]) + std::popcount(mask.mWords[1]) + std::popcount(mask.mWords[2]) +
           std::popcount(mask.mWords[3] & kLastWordTypeBits);
}

String DescribeEffectParameterMask(const EffectParameterMask& mask)
{
    String text;
    for (int32_t type = 0; type < kEffectParameterTypeCount; ++type)
    {
        if (!mask.Test(static_cast<uint32_t>(type)))
            continue;
        const EffectParameterDesc* desc = GetEffectParameterDesc(type);
        if (desc->mName == nullptr)
            continue;
        if (!text.empty())
            text += kNameSeparator;
        text += desc->mName;
    }
    return text;
}
