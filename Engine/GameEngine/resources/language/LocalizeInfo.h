#pragma once

// LocalizeInfo: which language a localised text is in, as flags whose low 8 bits hold the
// language's index. A 4-byte plain value.

#include <cstdint>

#include "core/object/Flags.h"
#include "meta/MetaFwd.h"

class Symbol;

class LocalizeInfo
{
public:
    // A language index can stand in a selector only within these bounds; localisation flag i is bit
    // 8 + i for i within the flag bounds.
    static constexpr uint32_t kFirstLanguageIndex = 1;
    static constexpr uint32_t kLastLanguageIndex = 255;
    static constexpr int32_t kFirstFlagIndex = 0;
    static constexpr int32_t kLastFlagIndex = 23;
    static constexpr uint32_t kLanguageIndexMask = 0xFF;

    Flags mFlags;

    // Bits 0 to 7.
    uint8_t GetLanguageIndex() const { return static_cast<uint8_t>(mFlags.mFlags & kLanguageIndexMask); }
    // Writes the index of the named language when it has one within the bounds; else false and the
    // value is left as it was.
    bool SetLanguage(const Symbol& language);
    // Writes index 1.
    bool SetDefaultLanguage();
    // Sets the bit of localisation flag `index`; an index outside the flag bounds sets nothing.
    void SetLocalizationFlag(int32_t index);
    // 100 when both language bytes are equal, plus (when this value's flag bits share a bit with
    // other) the number of flag bits set in this value.
    int32_t MatchScore(const LocalizeInfo& other) const;

    // The flags for a text in the named language: the language's index when it lies within the
    // installed range; for a language that is not installed, index 1 when 1 lies within it; else 0.
    static uint32_t FlagsForLanguage(const Symbol& language);
};

// The installed languages as the localisation system reports them: their index range and the index
// of a language by name (negative when it is not installed). Until the localisation system is
// built nobody installs them, and every language's flags are 0.
struct InstalledLanguages
{
    int32_t mFirst = 0;
    int32_t mLast = -1;
    int32_t (*mpIndexOf)(const Symbol& language) = nullptr;
};
// Installs the languages' description (the caller keeps it alive), or removes it with null.
void SetInstalledLanguages(const InstalledLanguages* pLanguages);

constexpr const char* MetaTypeNameOf(MetaTypeTag<LocalizeInfo>)
{
    return "LocalizeInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<LocalizeInfo>();
