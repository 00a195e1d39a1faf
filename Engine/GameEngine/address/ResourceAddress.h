#pragma once

// Where a resource lives: a scheme, a name Symbol and the interned address of the location that
// holds it. Addresses are plain values; parents are interned once in a process-wide registry so
// that two addresses compare equal exactly when scheme, name and parent pointer are equal.
//
// Text forms are parsed by ResourceAddressString::Parse (the full syntax: bare names, rooted and
// drive paths, "file:", "http:", "logical:", "vharch:", "bundle:", "winexe:" and the name-only
// schemes). Text that comes from game data (handle names, converted strings) goes through
// ResourceAddress::FromDataText instead, which refuses every address that would name an absolute
// file path, a URL or an executable: data may name resources, never arbitrary files. Code that
// opens files on purpose builds "file" addresses with the ordinary constructors.

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>
#include <type_traits>

class String;
class ResourceAddressString;

class ResourceAddress
{
public:
    enum Scheme : int32_t
    {
        eScheme_None = 0,
        eScheme_Locator = 1,
        eScheme_File = 2,
        eScheme_Http = 3,
        eScheme_Logical = 4,
        eScheme_VHCache = 5,
        eScheme_VHArch = 6,
        eScheme_Bundle = 7,
        eScheme_WinExe = 8,
        eScheme_PS3Save = 9,
        eScheme_Memory = 10,
        eScheme_Count = 11,
    };

    // The shared empty address (scheme 0, no name, no parent).
    static const ResourceAddress sEmpty;

    constexpr ResourceAddress() = default;
    // Text parsed with the default scheme "locator" (or the given default scheme).
    explicit ResourceAddress(const String& text);
    explicit ResourceAddress(const char* text);
    ResourceAddress(const String& text, int32_t defaultScheme);
    ResourceAddress(const char* text, int32_t defaultScheme);
    // Text with a forced scheme: scheme 0 parses the text as it is; 1 to 10 put "<scheme>:" in
    // front and keep the result only when it parsed to that scheme; other numbers give the empty
    // address. With resolve set, a result that is not fully concrete is resolved.
    ResourceAddress(const String& text, int32_t scheme, bool resolve);
    // Scheme and parent copied, the name text hashed.
    ResourceAddress(const ResourceAddressString& address);
    explicit ResourceAddress(Symbol name) : mScheme(eScheme_Locator), mName(name) {}
    ResourceAddress(Symbol name, int32_t scheme) : mScheme(scheme), mName(name) {}
    ResourceAddress(int32_t scheme, Symbol name, const ResourceAddress* pParent)
        : mScheme(scheme), mName(name), mpParent(pParent)
    {
    }

    ResourceAddress(const ResourceAddress&) = default;
    ResourceAddress& operator=(const ResourceAddress&) = default;
    ResourceAddress& operator=(const ResourceAddressString& address);
    ResourceAddress& operator=(const String& text);

    void Clear()
    {
        mScheme = eScheme_None;
        mName = Symbol();
        mpParent = nullptr;
    }

    int32_t GetScheme() const { return mScheme; }
    Symbol GetName() const { return mName; }
    const ResourceAddress* GetParent() const { return mpParent; }
    bool IsEmpty() const { return mScheme == eScheme_None; }

    friend bool operator==(const ResourceAddress& a, const ResourceAddress& b)
    {
        return a.mScheme == b.mScheme && a.mName == b.mName && a.mpParent == b.mpParent;
    }
    friend bool operator!=(const ResourceAddress& a, const ResourceAddress& b) { return !(a == b); }
    friend bool operator<(const ResourceAddress& a, const ResourceAddress& b)
    {
        if (a.mScheme != b.mScheme)
            return a.mScheme < b.mScheme;
        if (a.mName.GetCRC() != b.mName.GetCRC())
            return a.mName.GetCRC() < b.mName.GetCRC();
        return reinterpret_cast<uintptr_t>(a.mpParent) < reinterpret_cast<uintptr_t>(b.mpParent);
    }

    // True for the schemes whose name is always the resource name (0, locator, vhcache, ps3save,
    // memory); the other schemes name a location when they have no parent.
    static bool IsNameBearingScheme(int32_t scheme);
    // The scheme's text ("locator", ...); "" for 0 and for numbers out of range.
    static const char* GetSchemeText(int32_t scheme);

    // The resource name: the name for name-bearing schemes or when there is a parent, otherwise
    // the shared empty Symbol.
    const Symbol& GetResourceName() const;
    bool IsLocationAddress() const;
    // No "locator" or "logical" scheme anywhere up the parent chain.
    bool IsFullyConcrete() const;
    // The concrete address (empty when no location holds a searched name).
    ResourceAddress Resolve() const;
    // The interned address of the concrete location that holds the resource, or &sEmpty.
    const ResourceAddress* GetConcreteLocation() const;
    // The address of a name inside the location this address designates; empty (with a console
    // line) when this is not a location address.
    ResourceAddress CreateChild(Symbol name) const;
    ResourceAddressString CreateChildString(const String& name) const;
    // {scheme, no name, parent = this interned}, or the empty address for an empty address.
    ResourceAddress CreateContainerAddress(int32_t scheme) const;
    // Text form with names as decimal CRCs (an address keeps no name text).
    String ToString() const;

    // Address text from game data: parsed like the full syntax, but an address whose chain holds a
    // "file", "http" or "winexe" scheme, or a path segment "." or "..", is refused (empty result,
    // the text goes to the console). Only resource names and logical locations pass.
    static ResourceAddress FromDataText(const String& text, int32_t defaultScheme = eScheme_Locator);
    // True when an address may be accepted from data by the rule above.
    static bool IsAllowedFromData(const ResourceAddress& address);

    // The registry of interned addresses. Intern answers the stored element equal to the address
    // (inserting a copy when there is none); pointers stay valid until process exit.
    static const ResourceAddress* Intern(const ResourceAddress& address);
    static void InitializeRegistry();
    // Clears the parent of every interned address and deletes the registry lock; the elements stay.
    static void ShutdownRegistry();

    int32_t mScheme = eScheme_None;
    // Always 0: the hole before the name is a field, so that the bytes of two addresses are equal
    // exactly when the addresses are (containers compare member-less values byte for byte).
    int32_t mPadding = 0;
    Symbol mName;
    const ResourceAddress* mpParent = nullptr;
};

static_assert(std::has_unique_object_representations_v<ResourceAddress>,
              "an address must have no padding bytes: its equality is a byte comparison");

// Described by name and object functions only (address/ResourceAddressDescription.cpp): no
// members and no operations, so it is never serialised; containers may hold it.
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceAddress>)
{
    return "ResourceAddress";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourceAddress>();
