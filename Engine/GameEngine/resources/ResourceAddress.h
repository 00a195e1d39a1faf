#pragma once

// Where a resource lives: a scheme, a name and (for names inside a container) the parent address.
// This is the least the byte streams need to carry and compare addresses; resource locations add
// the text forms and lookups when they arrive.

#include "core/Symbol.h"

#include <cstdint>

class String;

class ResourceAddress
{
public:
    enum Scheme : int32_t
    {
        eScheme_None = 0,
        eScheme_Locator = 1,
        eScheme_File = 2,
        eScheme_Memory = 10,
    };

    ResourceAddress() = default;
    ResourceAddress(Symbol name, int32_t scheme) : mScheme(scheme), mName(name) {}
    explicit ResourceAddress(Symbol name) : mScheme(eScheme_Locator), mName(name) {}
    // The text of a path or name under the default scheme; the name is the text after the last '!'.
    ResourceAddress(const String& text, int32_t defaultScheme);
    ~ResourceAddress() { mpParent = nullptr; }

    ResourceAddress(const ResourceAddress&) = default;
    ResourceAddress& operator=(const ResourceAddress&) = default;

    int32_t GetScheme() const { return mScheme; }
    Symbol GetName() const { return mName; }
    const ResourceAddress* GetParent() const { return mpParent; }

    friend bool operator==(const ResourceAddress& a, const ResourceAddress& b)
    {
        return a.mScheme == b.mScheme && a.mName == b.mName && a.mpParent == b.mpParent;
    }
    friend bool operator<(const ResourceAddress& a, const ResourceAddress& b)
    {
        if (a.mScheme != b.mScheme)
            return a.mScheme < b.mScheme;
        if (a.mName.GetCRC() != b.mName.GetCRC())
            return a.mName.GetCRC() < b.mName.GetCRC();
        return a.mpParent < b.mpParent;
    }

    int32_t mScheme = eScheme_None;
    Symbol mName;
    const ResourceAddress* mpParent = nullptr;
};
