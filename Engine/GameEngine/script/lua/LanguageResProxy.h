#pragma once

// LanguageResProxy: a reference to one language resource (a localised line of text) by its 32-bit
// id; 0 names no resource. Dialog data and property values hold it; scripts see it as its text.
//
// Its text form is looked up in the loaded language databases, which belong to a layer above the
// script host: that layer fills the text hook when it starts. While no language database is built
// (the hook is unfilled), every proxy's text form is empty.

#include <cstdint>

#include "meta/MetaFwd.h"

class String;

class LanguageResProxy
{
public:
    uint32_t mID = 0;
};

// The text of a language resource in the current language, following aliases; false when no loaded
// database holds the id.
using LanguageResTextHook = bool (*)(uint32_t id, String& text);
void SetLanguageResTextHook(LanguageResTextHook hook);

// The proxy's text form: empty for id 0, for an id no database holds, and while the hook is unfilled.
String GetLanguageResText(const LanguageResProxy& proxy);

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageResProxy>)
{
    return "LanguageResProxy";
}

// The member "mID" and the state-checksum and to-text operations (script/lua/LanguageResProxy.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<LanguageResProxy>();
