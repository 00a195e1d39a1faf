#pragma once

// Comparator of Map and Set keys that ignores the case of ASCII letters: both texts are compared
// lower-cased (bytes at or above 0x80 unchanged), so keys differing only in letter case are one key.

#include "meta/MetaFwd.h"

class String;

struct StringCompareCaseInsensitive
{
    bool operator()(const String& a, const String& b) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<StringCompareCaseInsensitive>)
{
    return "StringCompareCaseInsensitive";
}
