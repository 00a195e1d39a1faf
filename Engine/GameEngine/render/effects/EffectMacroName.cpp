#include "render/effects/EffectMacroName.h"

#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace
{

// Appends what fits of the text after length characters, terminates, returns the new length.
uint32_t AppendBounded(char* buffer, uint32_t size, uint32_t length, const char* text)
{
    if (text == nullptr || length + 1 >= size)
        return length;
    const size_t room = size - 1 - length;
    size_t count = std::strlen(text);
    if (count > room)
        count = room;
    std::memcpy(buffer + length, text, count);
    length += static_cast<uint32_t>(count);
    buffer[length] = '\0';
    return length;
}

} // namespace

uint32_t AppendFeatureSuffixes(char* buffer, uint32_t size, uint32_t length, const EffectFeatureKey& key)
{
    for (int32_t word = 0; word < 3; ++word)
    {
        for (uint32_t rest = key.mWords[word]; rest != 0 && length + 1 < size; rest &= rest - 1)
        {
            const EffectFeatureDesc* feature = GetEffectFeatureDesc(word * 32 + std::countr_zero(rest));
            if (feature != nullptr)
                length = AppendBounded(buffer, size, length, feature->mSuffix);
        }
    }
    return length;
}

uint32_t BuildEffectMacroName(char* buffer, uint32_t size, int32_t effectType, const EffectFeatureKey& key,
                              int32_t quality, uint64_t materialKey, bool bDebug, const char* extraText)
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    uint32_t length = AppendBounded(buffer, size, 0, GetEffectTypeName(effectType));
    length = AppendFeatureSuffixes(buffer, size, length, key);
    char number[24];
    if (materialKey != 0)
    {
        std::snprintf(number, sizeof(number), "_M%llx", static_cast<unsigned long long>(materialKey));
        length = AppendBounded(buffer, size, length, number);
    }
    if (quality != kEffectQualityNone)
    {
        const EffectQualityDesc* desc = GetEffectQualityDesc(quality);
        if (desc != nullptr)
            length = AppendBounded(buffer, size, length, desc->mSuffix);
    }
    if (bDebug)
        length = AppendBounded(buffer, size, length, "_DEBUG");
    const int32_t version = GetEffectVersion();
    if (version > 0)
    {
        std::snprintf(number, sizeof(number), "_V%d", version);
        length = AppendBounded(buffer, size, length, number);
    }
    if (extraText != nullptr && extraText[0] != '\0')
        length = AppendBounded(buffer, size, length, extraText);
    return length;
}
