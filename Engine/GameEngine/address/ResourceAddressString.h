#pragma once

// A resource address whose name is kept as text (case kept). The parser produces it; a
// ResourceAddress is made from it by hashing the name.

#include "address/ResourceAddress.h"
#include "core/text/String.h"

class ResourceAddressString
{
public:
    // The shared empty address string.
    static const ResourceAddressString sEmpty;

    ResourceAddressString() = default;
    explicit ResourceAddressString(const String& text);
    explicit ResourceAddressString(const char* text);
    ResourceAddressString(const String& text, int32_t defaultScheme);
    ResourceAddressString(const char* text, int32_t defaultScheme);
    ResourceAddressString(int32_t scheme, const String& name, const ResourceAddress* pParent)
        : mScheme(scheme), mName(name), mpParent(pParent)
    {
    }

    ResourceAddressString(const ResourceAddressString&) = default;
    ResourceAddressString& operator=(const ResourceAddressString&) = default;
    ResourceAddressString& operator=(const String& text);

    void Clear();

    // Fills the address from text under the default scheme and answers the text after the first
    // '!' that the address did not consume (empty when none). Text that cannot be parsed leaves the
    // address empty and goes to the console.
    String Parse(const String& text, int32_t defaultScheme);

    // The name text when the scheme is name-bearing or there is a parent, else the empty String.
    const String& GetResourceName() const;
    const ResourceAddress* GetConcreteLocation() const;
    String ToString() const;

    // Case-sensitive: scheme, name bytes and parent pointer.
    friend bool operator==(const ResourceAddressString& a, const ResourceAddressString& b)
    {
        return a.mScheme == b.mScheme && a.mpParent == b.mpParent && a.mName == b.mName;
    }
    friend bool operator<(const ResourceAddressString& a, const ResourceAddressString& b)
    {
        return ResourceAddress(a) < ResourceAddress(b);
    }

    // Name checks of the parser: a resource name holds none of "/<>*?!" (the empty name passes); a
    // location path holds no "//".
    static bool IsValidResourceName(const String& name);
    static bool IsValidLocationPath(const String& path);

    int32_t mScheme = ResourceAddress::eScheme_None;
    String mName;
    const ResourceAddress* mpParent = nullptr;
};
