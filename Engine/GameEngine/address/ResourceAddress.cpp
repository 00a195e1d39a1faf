#include "address/ResourceAddress.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"

#include <cstdint>
#include <vector>

const ResourceAddress ResourceAddress::sEmpty;

namespace
{
const Symbol kEmptySymbol;

const char* const kSchemeTexts[ResourceAddress::eScheme_Count] = {
    "", "locator", "file", "http", "logical", "vhcache", "vharch", "bundle", "winexe", "ps3save", "memory",
};

// A "locator" or "logical" address without parent: the location that holds the name decides.
ResourceAddress ResolveRoot(const ResourceAddress& address)
{
    if (address.mScheme == ResourceAddress::eScheme_Locator)
    {
        Ptr<ResourceConcreteLocation> location = ResourceFindLocation(address.mName);
        if (!location)
            return ResourceAddress::sEmpty;
        const ResourceAddress own = location->GetAddress();
        return ResourceAddress(own.mScheme, address.mName, ResourceAddress::Intern(own));
    }
    Ptr<ResourceConcreteLocation> location = ResourceLocationFind(address.mName);
    return location ? location->GetAddress() : ResourceAddress::sEmpty;
}
} // namespace

ResourceAddress::ResourceAddress(const String& text) : ResourceAddress(ResourceAddressString(text, eScheme_Locator)) {}

ResourceAddress::ResourceAddress(const char* text) : ResourceAddress(ResourceAddressString(text, eScheme_Locator)) {}

ResourceAddress::ResourceAddress(const String& text, int32_t defaultScheme)
    : ResourceAddress(ResourceAddressString(text, defaultScheme))
{
}

ResourceAddress::ResourceAddress(const char* text, int32_t defaultScheme)
    : ResourceAddress(ResourceAddressString(text, defaultScheme))
{
}

ResourceAddress::ResourceAddress(const String& text, int32_t scheme, bool resolve)
{
    if (scheme < 0 || scheme >= eScheme_Count)
        return;
    if (scheme == eScheme_None)
        *this = ResourceAddress(ResourceAddressString(text, eScheme_Locator));
    else
    {
        const ResourceAddress parsed(ResourceAddressString(String(kSchemeTexts[scheme]) + ":" + text, eScheme_Locator));
        if (parsed.mScheme == scheme)
            *this = parsed;
    }
    if (resolve && mScheme != eScheme_None && !IsFullyConcrete())
        *this = Resolve();
}

ResourceAddress::ResourceAddress(const ResourceAddressString& address)
    : mScheme(address.mScheme), mName(address.mName), mpParent(address.mpParent)
{
}

ResourceAddress& ResourceAddress::operator=(const ResourceAddressString& address)
{
    mScheme = address.mScheme;
    mName = Symbol(address.mName);
    mpParent = address.mpParent;
    return *this;
}

ResourceAddress& ResourceAddress::operator=(const String& text)
{
    return *this = ResourceAddressString(text, eScheme_Locator);
}

bool ResourceAddress::IsNameBearingScheme(int32_t scheme)
{
    return scheme == eScheme_None || scheme == eScheme_Locator || scheme == eScheme_VHCache ||
           scheme == eScheme_PS3Save || scheme == eScheme_Memory;
}

const char* ResourceAddress::GetSchemeText(int32_t scheme)
{
    return scheme >= 0 && scheme < eScheme_Count ? kSchemeTexts[scheme] : "";
}

const Symbol& ResourceAddress::GetResourceName() const
{
    return IsNameBearingScheme(mScheme) || mpParent != nullptr ? mName : kEmptySymbol;
}

bool ResourceAddress::IsLocationAddress() const
{
    switch (mScheme)
    {
    case eScheme_File:
    case eScheme_PS3Save:
    case eScheme_WinExe: return !mName.IsEmpty() && mpParent == nullptr;
    case eScheme_VHArch:
    case eScheme_Bundle: return mName.IsEmpty() && mpParent != nullptr;
    default: return false;
    }
}

bool ResourceAddress::IsFullyConcrete() const
{
    for (const ResourceAddress* a = this; a != nullptr; a = a->mpParent)
        if (a->mScheme == eScheme_Locator || a->mScheme == eScheme_Logical)
            return false;
    return true;
}

ResourceAddress ResourceAddress::Resolve() const
{
    // Parent chains are walked in loops, never by recursion: a chain is as long as its text made
    // it. Every address at or below the highest "locator" or "logical" one in the chain is rebuilt
    // over its resolved parent; the addresses above it are concrete and stay as they are.
    std::vector<const ResourceAddress*> chain;
    size_t open = SIZE_MAX;
    for (const ResourceAddress* a = this; a != nullptr; a = a->mpParent)
    {
        if (a->mScheme == eScheme_Locator || a->mScheme == eScheme_Logical)
            open = chain.size();
        chain.push_back(a);
    }
    if (open == SIZE_MAX)
        return *this;
    size_t rebuilt = open;
    ResourceAddress resolved;
    if (chain[open]->mpParent != nullptr)
    {
        rebuilt = open + 1;
        resolved = *chain[rebuilt];
    }
    else
        resolved = ResolveRoot(*chain[open]);
    while (rebuilt-- > 0)
    {
        if (resolved.mScheme == eScheme_None || (resolved.mName.IsEmpty() && resolved.mpParent == nullptr))
            return sEmpty;
        const ResourceAddress& child = *chain[rebuilt];
        const int32_t scheme = child.mScheme == eScheme_Logical ? resolved.mScheme : child.mScheme;
        resolved = ResourceAddress(scheme, child.mName, Intern(resolved));
    }
    return resolved;
}

const ResourceAddress* ResourceAddress::GetConcreteLocation() const
{
    const ResourceAddress resolved = Resolve();
    if (IsNameBearingScheme(resolved.mScheme))
        return &sEmpty;
    const ResourceAddress* current = &resolved;
    while (current->mpParent != nullptr && !current->mName.IsEmpty())
        current = current->mpParent;
    return Intern(*current);
}

ResourceAddress ResourceAddress::CreateChild(Symbol name) const
{
    if (!IsLocationAddress())
    {
        EngineLog(LogLevel::Ordinary, nullptr, "%s", ToString().c_str());
        return sEmpty;
    }
    return ResourceAddress(mScheme, name, Intern(*this));
}

ResourceAddressString ResourceAddress::CreateChildString(const String& name) const
{
    if (!IsLocationAddress())
    {
        EngineLog(LogLevel::Ordinary, nullptr, "%s", ToString().c_str());
        return ResourceAddressString::sEmpty;
    }
    return ResourceAddressString(mScheme, name, Intern(*this));
}

ResourceAddress ResourceAddress::CreateContainerAddress(int32_t scheme) const
{
    if (mScheme == eScheme_None || (mName.IsEmpty() && mpParent == nullptr))
        return sEmpty;
    return ResourceAddress(scheme, Symbol(), Intern(*this));
}

String ResourceAddress::ToString() const
{
    // The chain is walked up to the address that starts the text (no parent, a name-bearing
    // scheme or an invalid one), then each child's name is appended on the way back down.
    std::vector<const ResourceAddress*> chain;
    const ResourceAddress* root = this;
    while (root->mScheme > eScheme_None && root->mScheme < eScheme_Count && !IsNameBearingScheme(root->mScheme) &&
           root->mpParent != nullptr)
    {
        chain.push_back(root);
        root = root->mpParent;
    }
    String text;
    if (root->mScheme > eScheme_None && root->mScheme < eScheme_Count)
        text = String(kSchemeTexts[root->mScheme]) + ":" + String(static_cast<uint64_t>(root->mName.GetCRC()));
    for (size_t i = chain.size(); i-- > 0;)
    {
        const ResourceAddress& child = *chain[i];
        const int32_t parentScheme = child.mpParent->mScheme;
        const bool joined =
            child.mScheme == eScheme_File || child.mScheme == eScheme_Http ||
            (child.mScheme == eScheme_Logical &&
             (parentScheme == eScheme_File || parentScheme == eScheme_Http || parentScheme == eScheme_Logical));
        if (!joined)
            text += "!";
        text += String(static_cast<uint64_t>(child.mName.GetCRC()));
    }
    return text;
}

bool ResourceAddress::IsAllowedFromData(const ResourceAddress& address)
{
    for (const ResourceAddress* a = &address; a != nullptr; a = a->mpParent)
        if (a->mScheme == eScheme_File || a->mScheme == eScheme_Http || a->mScheme == eScheme_WinExe)
            return false;
    return true;
}

ResourceAddress ResourceAddress::FromDataText(const String& text, int32_t defaultScheme)
{
    const ResourceAddressString parsed(text, defaultScheme);
    const ResourceAddress address(parsed);
    if (!IsAllowedFromData(address))
    {
        EngineLog(LogLevel::Ordinary, nullptr, "%s", text.c_str());
        return sEmpty;
    }
    // Logical paths may not climb out of their location either.
    if (address.mScheme == eScheme_Logical)
    {
        String path(text);
        path.ReplaceBackslashes();
        for (size_t start = 0; start <= path.length();)
        {
            size_t end = path.find('/', start);
            if (end == String::npos)
                end = path.length();
            const String segment = path.substr(start, end - start);
            if (segment == "." || segment == "..")
            {
                EngineLog(LogLevel::Ordinary, nullptr, "%s", text.c_str());
                return sEmpty;
            }
            start = end + 1;
        }
    }
    return address;
}
