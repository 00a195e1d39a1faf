#include "render/effects/EffectNameParsers.h"

#include "render/effects/EffectTechniqueTables.h"

#include <cstring>
#include <string_view>

namespace
{

constexpr char kSeparator = '_';
constexpr size_t kMinimumMaskDigits = 8;

std::string_view WithoutExtension(const char* text)
{
    if (text == nullptr)
        return {};
    const std::string_view whole(text);
    const size_t dot = whole.rfind('.');
    return dot == std::string_view::npos ? whole : whole.substr(0, dot);
}

// Whether the name equals the text or occurs in it followed by the separator.
bool NamesPart(std::string_view text, const char* name)
{
    if (name == nullptr)
        return false;
    const std::string_view wanted(name);
    if (text == wanted)
        return true;
    for (size_t at = text.find(wanted); at != std::string_view::npos; at = text.find(wanted, at + 1))
    {
        if (at + wanted.size() < text.size() && text[at + wanted.size()] == kSeparator)
            return true;
    }
    return false;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

int32_t FindFeature(std::string_view token)
{
    if (!token.empty() && token.front() == kSeparator)
        token.remove_prefix(1);
    for (int32_t feature = 0; feature < kEffectFeatureCount; ++feature)
    {
        const EffectFeatureDesc* desc = GetEffectFeatureDesc(feature);
        if (desc->mSuffix != nullptr && desc->mSuffix[0] != '\0' &&
            EqualsIgnoringCase(std::string_view(desc->mSuffix + 1), token))
            return feature;
        if (desc->mMacro != nullptr && EqualsIgnoringCase(desc->mMacro, token))
            return feature;
    }
    return -1;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The mask a token spells, or false when it is not "M" and at least eight hexadecimal digits.
bool ReadMaskToken(std::string_view token, uint64_t& mask)
{
    if (token.size() < 1 + kMinimumMaskDigits || token.front() != 'M')
        return false;
    uint64_t value = 0;
    for (char c : token.substr(1))
    {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    mask = value;
    return true;
}

} // namespace

int32_t FindEffectTypeByName(const char* fileName)
{
    const std::string_view text = WithoutExtension(fileName);
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
    {
        if (NamesPart(text, GetEffectTypeName(type)))
            return type;
    }
    return -1;
}

int32_t FindEffectTechniqueByName(const char* fileName)
{
    const std::string_view text = WithoutExtension(fileName);
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
    {
        if (NamesPart(text, GetEffectQualityDesc(quality)->mSuffix))
            return quality;
    }
    return -1;
}

int32_t FindEffectFeatureByName(const char* token)
{
    return token != nullptr ? FindFeature(token) : -1;
}

bool ParseEffectFeatureList(const char* fileName, EffectFeatureKey& key)
{
    key = {};
    std::string_view rest = WithoutExtension(fileName);
    bool bFound = false;
    while (true)
    {
        const size_t end = rest.find(kSeparator);
        const int32_t feature = FindFeature(rest.substr(0, end));
        if (feature >= 0)
        {
            key.Set(feature);
            bFound = true;
        }
        if (end == std::string_view::npos)
            return bFound;
        rest.remove_prefix(end + 1);
    }
}

uint64_t ParseEffectMacroMask(const char* fileName)
{
    std::string_view rest = WithoutExtension(fileName);
    while (true)
    {
        const size_t start = rest.rfind(kSeparator);
        const std::string_view token = start == std::string_view::npos ? rest : rest.substr(start + 1);
        uint64_t mask = 0;
        if (ReadMaskToken(token, mask))
            return mask;
        if (start == std::string_view::npos)
            return 0;
        rest = rest.substr(0, start);
    }
}
