#include "address/ResourceAddress.h"

#include "core/diag/Diagnostics.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"

const ResourceAddress ResourceAddress::sEmpty;

namespace
{
const Symbol kEmptySymbol;

const char* const kSchemeTexts[ResourceAddress::eScheme_Count] = {
    "", "locator", "file", "http", "logical", "vhcache", "vharch", "bundle", "winexe", "ps3save", "memory",
};
} // namespace

ResourceAddress::ResourceAddress(const String& text) : ResourceAddress(ResourceAddressString(text, eScheme_Locator))
{
}

ResourceAddress::ResourceAddress(const char* text) : ResourceAddress(ResourceAddressString(text, eScheme_Locator))
{
}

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
    case eScheme_WinExe:
        return !mName.IsEmpty() && mpParent == nullptr;
    case eScheme_VHArch:
    case eScheme_Bundle:
        return mName.IsEmpty() && mpParent != nullptr;
    default:
        return false;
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
    if (mScheme != eScheme_Locator && mScheme != eScheme_Logical &&
        (mpParent == nullptr || mpParent->IsFullyConcrete()))
        return *this;
    if (mpParent != nullptr)
    {
        const ResourceAddress parent = mpParent->Resolve();
        if (parent.mScheme == eScheme_None || (parent.mName.IsEmpty() && parent.mpParent == nullptr))
            return sEmpty;
        const int32_t scheme = mScheme == eScheme_Logical ? parent.mScheme : mScheme;
        return ResourceAddress(scheme, mName, Intern(parent));
    }
    if (mScheme == eScheme_Locator)
    {
        Ptr<ResourceConcreteLocation> location = ResourceFindLocation(mName);
        if (location)
        {
            const ResourceAddress own = location->GetAddress();
            return ResourceAddress(own.mScheme, mName, Intern(own));
        }
        return sEmpty;
    }
    Ptr<ResourceConcreteLocation> location = ResourceLocationFind(mName);
    return location ? location->GetAddress() : sEmpty;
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
        EngineLog(0, nullptr, "%s", ToString().c_str());
        return sEmpty;
    }
    return ResourceAddress(mScheme, name, Intern(*this));
}

ResourceAddressString ResourceAddress::CreateChildString(const String& name) const
{
    if (!IsLocationAddress())
    {
        EngineLog(0, nullptr, "%s", ToString().c_str());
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
    if (mScheme <= eScheme_None || mScheme >= eScheme_Count)
        return String();
    const String name(static_cast<uint64_t>(mName.GetCRC()));
    if (IsNameBearingScheme(mScheme) || mpParent == nullptr)
        return String(kSchemeTexts[mScheme]) + ":" + name;
    const int32_t parentScheme = mpParent->mScheme;
    const bool joined = mScheme == eScheme_File || mScheme == eScheme_Http ||
                        (mScheme == eScheme_Logical && (parentScheme == eScheme_File || parentScheme == eScheme_Http ||
                                                        parentScheme == eScheme_Logical));
    return mpParent->ToString() + (joined ? "" : "!") + name;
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
        EngineLog(0, nullptr, "%s", text.c_str());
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
                EngineLog(0, nullptr, "%s", text.c_str());
                return sEmpty;
            }
            start = end + 1;
        }
    }
    return address;
}
