#include "render/effects/EffectMacroName.h"

#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"

#include <bit>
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

// The prefix, then the value in lower-case hexadecimal ("_M%llx" without the formatter's cost: the
// name is built for every program a pack registers).
void FormatHex(char* out, const char* prefix, uint64_t value)
{
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(out, prefix, prefixLength);
    char digits[16];
    int count = 0;
    do
    {
        digits[count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    char* at = out + prefixLength;
    while (count > 0)
        *at++ = digits[--count];
    *at = '\0';
}

// The prefix, then the value in decimal ("_V%d").
void FormatDecimal(char* out, const char* prefix, int32_t value)
{
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(out, prefix, prefixLength);
    char* at = out + prefixLength;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0)
    {
        *at++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        *at++ = digits[--count];
    *at = '\0';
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
        FormatHex(number, "_M", materialKey);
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
        FormatDecimal(number, "_V", version);
        length = AppendBounded(buffer, size, length, number);
    }
    if (extraText != nullptr && extraText[0] != '\0')
        length = AppendBounded(buffer, size, length, extraText);
    return length;
}
