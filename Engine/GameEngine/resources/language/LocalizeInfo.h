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
    Flags mFlags;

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

constexpr const char* MetaTypeNameOf(MetaTypeTag<LocalizeInfo>) { return "LocalizeInfo"; }
template <>
MetaClassDescription* GetMetaClassDescription<LocalizeInfo>();
