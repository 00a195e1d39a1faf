#pragma once

// LanguageResLocal: the text of one localised line in one language.

#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/language/LocalizeInfo.h"

class LanguageResLocal
{
public:
    String mPrefix;
    String mText;
    LocalizeInfo mLocalInfo;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageResLocal>)
{
    return "LanguageResLocal";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageResLocal>();

// Start-up: builds the descriptions of LocalizeInfo and LanguageResLocal.
void RegisterLocalizedTextTypes();
