#include "address/ResourceAddressString.h"

#include "core/diag/Diagnostics.h"

#include <cstring>
#include <initializer_list>

const ResourceAddressString ResourceAddressString::sEmpty;

namespace
{
const String kEmptyString;

void RejectText(const char* text)
{
    // The console takes only the offending text.
    EngineLog(LogLevel::Ordinary, nullptr, "%s", text);
}

void RejectText(const String& text)
{
    RejectText(text.c_str());
}

String StripLeadingSlashes(const String& text)
{
    const size_t first = text.find_first_not_of("/");
    return first == String::npos ? String() : text.substr(first);
}

// "/a//b/" -> "///a/b/": runs of '/' collapse to one and "//" goes in front.
String NormalizeRootedPath(const String& path)
{
    // Every file opened by path comes through here: the text is copied in runs, each ending
    // before a slash that follows a slash (which is dropped).
    const char* text = path.c_str();
    const size_t length = path.length();
    String out;
    out.reserve(length + 2);
    out.append("//", 2);
    size_t from = 0;
    for (size_t i = 1; i < length; ++i)
        if (text[i] == '/' && text[i - 1] == '/')
        {
            out.append(text + from, i - from);
            from = i + 1;
        }
    out.append(text + from, length - from);
    return out;
}

size_t CountOf(const String& text, char ch)
{
    size_t count = 0;
    for (size_t i = 0; i < text.length(); ++i)
        count += text[i] == ch ? 1u : 0u;
    return count;
}
} // namespace

ResourceAddressString::ResourceAddressString(const String& text)
{
    Parse(text, ResourceAddress::eScheme_Locator);
}

ResourceAddressString::ResourceAddressString(const char* text)
{
    Parse(String(text), ResourceAddress::eScheme_Locator);
}

ResourceAddressString::ResourceAddressString(const String& text, int32_t defaultScheme)
{
    Parse(text, defaultScheme);
}

ResourceAddressString::ResourceAddressString(const char* text, int32_t defaultScheme)
{
    Parse(String(text), defaultScheme);
}

ResourceAddressString& ResourceAddressString::operator=(const String& text)
{
    Parse(text, ResourceAddress::eScheme_Locator);
    return *this;
}

void ResourceAddressString::Clear()
{
    mScheme = ResourceAddress::eScheme_None;
    mName.clear();
    mpParent = nullptr;
}

bool ResourceAddressString::IsValidResourceName(const String& name)
{
    return name.find_first_of("/<>*?!") == String::npos;
}

bool ResourceAddressString::IsValidLocationPath(const String& path)
{
    return path.find("//") == String::npos;
}

const String& ResourceAddressString::GetResourceName() const
{
    if (ResourceAddress::IsNameBearingScheme(mScheme) || mpParent != nullptr)
        return mName;
    return kEmptyString;
}

const ResourceAddress* ResourceAddressString::GetConcreteLocation() const
{
    return ResourceAddress(*this).GetConcreteLocation();
}

String ResourceAddressString::ToString() const
{
    return ResourceAddress(*this).ToString();
}

namespace
{
// A path that begins with '/': a directory (trailing '/') or a file inside one.
void ParseRootedPath(ResourceAddressString& out, const String& path)
{
    const String normal = NormalizeRootedPath(path);
    if (normal[normal.length() - 1] == '/')
    {
        out = ResourceAddressString(ResourceAddress::eScheme_File, normal, nullptr);
        ResourceAddress::Intern(ResourceAddress(out));
        return;
    }
    const size_t slash = normal.rfind('/');
    const String dir = normal.substr(0, slash + 1);
    const String name = normal.substr(slash + 1);
    if (!ResourceAddressString::IsValidResourceName(name))
    {
        RejectText(path);
        return;
    }
    const ResourceAddress* parent =
        ResourceAddress::Intern(ResourceAddress(ResourceAddress::eScheme_File, Symbol(dir), nullptr));
    out = ResourceAddressString(ResourceAddress::eScheme_File, name, parent);
}

// A path with a drive or share part: "C:/a/x", "//host/share:/a/x".
void ParseDrivePath(ResourceAddressString& out, const String& text)
{
    const size_t colon = text.find(':');
    const String drive = text.substr(0, colon);
    String prefix;
    if (drive.find('/') == String::npos)
    {
        prefix = String("///") + drive + ":";
    }
    else
    {
        const String rest = StripLeadingSlashes(drive);
        if (rest.empty())
        {
            RejectText(text);
            return;
        }
        const size_t slashes = CountOf(rest, '/');
        if (slashes == 1 && rest[rest.length() - 1] != '/')
            prefix = String("//") + rest + ":";
        else if (slashes == 0)
            prefix = String("///") + rest + ":";
        else
        {
            RejectText(text);
            return;
        }
    }
    const String path = text.substr(colon + 1);
    if (!path.empty() && path[path.length() - 1] == '/')
    {
        out = ResourceAddressString(ResourceAddress::eScheme_File, prefix + path, nullptr);
        ResourceAddress::Intern(ResourceAddress(out));
        return;
    }
    const size_t slash = path.rfind('/');
    const String dir = slash == String::npos ? String() : path.substr(0, slash + 1);
    const String name = slash == String::npos ? path : path.substr(slash + 1);
    if (!ResourceAddressString::IsValidResourceName(name) || !ResourceAddressString::IsValidLocationPath(dir))
    {
        RejectText(path);
        return;
    }
    const ResourceAddress* parent =
        ResourceAddress::Intern(ResourceAddress(ResourceAddress::eScheme_File, Symbol(prefix + dir), nullptr));
    out = ResourceAddressString(ResourceAddress::eScheme_File, name, parent);
}

void ParseLogical(ResourceAddressString& out, const String& text)
{
    const String path = StripLeadingSlashes(text);
    if (path.empty())
        return;
    const size_t slash = path.find('/');
    if (slash == String::npos || path.length() <= 3 || path[0] != '<' || slash == 0 || path[slash - 1] != '>')
    {
        RejectText(path);
        return;
    }
    if (path[path.length() - 1] == '/')
    {
        out = ResourceAddressString(ResourceAddress::eScheme_Logical, path, nullptr);
        ResourceAddress::Intern(ResourceAddress(out));
        return;
    }
    const size_t last = path.rfind('/');
    const String dir = path.substr(0, last + 1);
    const String name = path.substr(last + 1);
    if (!ResourceAddressString::IsValidResourceName(name) || !ResourceAddressString::IsValidLocationPath(dir))
    {
        RejectText(path);
        return;
    }
    const ResourceAddress* parent =
        ResourceAddress::Intern(ResourceAddress(ResourceAddress::eScheme_Logical, Symbol(dir), nullptr));
    out = ResourceAddressString(ResourceAddress::eScheme_Logical, name, parent);
}

// Cuts a member name from the text after a container's '!': name up to the next '!', the rest is
// handed back. A '!' right at the front names nothing: false.
bool CutMember(ResourceAddressString& out, const String& rest, const char* wholeText, String& remainder)
{
    const size_t bang = rest.find('!');
    if (bang == String::npos)
    {
        out.mName = rest;
        remainder.clear();
    }
    else if (bang > 0)
    {
        out.mName = rest.substr(0, bang);
        remainder = rest.substr(bang + 1);
    }
    else
    {
        RejectText(wholeText);
        out.mName.clear();
        remainder.clear();
        return false;
    }
    return true;
}

// Archives and bundles nest ("vharch:bundle:b.bundle!a.vharch!m"). Deeper nesting than this is
// refused: no game data stacks containers more than a few deep, and the bound keeps the work on
// hostile text small.
constexpr int32_t kMaxContainerNesting = 16;

// The container scheme ("vharch" or "bundle") whose prefix opens the text at start, with its ':'
// in colon; eScheme_None when the text there is parsed as anything else. bang is the first '!' of
// the whole text: a level's own text always reaches past it.
int32_t ContainerPrefixAt(const String& whole, size_t start, size_t bang, size_t& colon)
{
    colon = whole.find(':', start);
    if (colon == String::npos || (bang != String::npos && colon > bang))
        return ResourceAddress::eScheme_None;
    const size_t end = bang == String::npos ? whole.length() : bang;
    if (colon == start || colon + 1 >= end)
        return ResourceAddress::eScheme_None;
    for (const int32_t scheme : {ResourceAddress::eScheme_VHArch, ResourceAddress::eScheme_Bundle})
    {
        const char* schemeText = ResourceAddress::GetSchemeText(scheme);
        const size_t length = std::strlen(schemeText);
        if (colon - start == length && std::memcmp(whole.c_str() + start, schemeText, length) == 0)
            return scheme;
    }
    return ResourceAddress::eScheme_None;
}

// Fills out from the container address whose first level has the given scheme and whose inner
// text starts at innerStart of whole (backslashes already turned). The container prefixes are
// counted in a loop, the innermost address is parsed once, and each level then wraps the address
// inside it, from the inside out, taking its member name from the text the inner level left.
// Answers the text left after the outermost member.
String ParseContainerChain(ResourceAddressString& out, const String& whole, size_t bang, int32_t outerScheme,
                           size_t innerStart)
{
    const String failed = bang == String::npos ? String() : whole.substr(bang + 1);
    int32_t schemes[kMaxContainerNesting] = {outerScheme};
    size_t starts[kMaxContainerNesting] = {innerStart};
    int32_t depth = 1;
    size_t colon = 0;
    for (int32_t scheme;
         (scheme = ContainerPrefixAt(whole, starts[depth - 1], bang, colon)) != ResourceAddress::eScheme_None;)
    {
        if (depth == kMaxContainerNesting)
        {
            RejectText(whole);
            return failed;
        }
        schemes[depth] = scheme;
        starts[depth] = colon + 1;
        ++depth;
    }
    ResourceAddressString inner;
    String rest = inner.Parse(whole.substr(starts[depth - 1]), ResourceAddress::eScheme_Locator);
    for (int32_t level = depth - 1; level >= 0; --level)
    {
        if (inner.mScheme == ResourceAddress::eScheme_None)
            return failed;
        const ResourceAddress* container = ResourceAddress::Intern(ResourceAddress(inner));
        const int32_t scheme = schemes[level];
        if (rest.empty())
        {
            // Everything after the '!' went into the inner address.
            inner = ResourceAddressString(scheme, String(), container);
            continue;
        }
        inner = ResourceAddressString(scheme, String(),
                                      ResourceAddress::Intern(ResourceAddress(scheme, Symbol(), container)));
        const String taken = rest;
        // An empty member name ("a.vharch!!m") names nothing, not the container itself.
        if (!CutMember(inner, taken, whole.c_str() + starts[level], rest))
            return String();
    }
    out = inner;
    return rest;
}
} // namespace

String ResourceAddressString::Parse(const String& text, int32_t defaultScheme)
{
    Clear();
    String remainder;
    if (text.empty())
        return remainder;

    const size_t bang = text.find('!');
    size_t colon = text.find(':');
    if (colon != String::npos && bang != String::npos && colon > bang)
        colon = String::npos;
    if (bang == String::npos && colon == String::npos && text[0] != '/' && text[0] != '\\')
    {
        mScheme = defaultScheme;
        mName = text;
        return remainder;
    }

    // Every file opened by path is parsed here: one copy of the text, and the location part
    // copied again only when a member name follows it.
    String whole(text);
    char* chars = whole.data();
    for (size_t i = 0; i < whole.length(); ++i)
        if (chars[i] == '\\')
            chars[i] = '/';
    String cut;
    if (bang != String::npos)
        cut = whole.substr(0, bang);
    const String& location = bang == String::npos ? whole : cut;
    if (bang != String::npos)
        remainder = whole.substr(bang + 1);

    if (colon == String::npos)
    {
        if (location.length() > 0 && location[0] == '/')
            ParseRootedPath(*this, location);
        else if (IsValidResourceName(location))
        {
            mScheme = defaultScheme;
            mName = location;
        }
        else
            RejectText(location);
        return remainder;
    }
    if (colon == 0 || colon + 1 >= location.length())
    {
        RejectText(location);
        return remainder;
    }

    const String schemeText = location.substr(0, colon);
    ResourceAddress::Scheme scheme = ResourceAddress::eScheme_None;
    for (int32_t s = ResourceAddress::eScheme_Locator; s < ResourceAddress::eScheme_Count; ++s)
        if (schemeText == ResourceAddress::GetSchemeText(s))
        {
            scheme = static_cast<ResourceAddress::Scheme>(s);
            break;
        }
    const String rest = location.substr(colon + 1);

    switch (scheme)
    {
    case ResourceAddress::eScheme_None:
        if (rest[0] == '/')
            ParseDrivePath(*this, location);
        else if (defaultScheme != ResourceAddress::eScheme_None)
        {
            mScheme = defaultScheme;
            mName = location;
        }
        else
            RejectText(location);
        break;
    case ResourceAddress::eScheme_Locator:
    case ResourceAddress::eScheme_VHCache:
    case ResourceAddress::eScheme_PS3Save:
    case ResourceAddress::eScheme_Memory:
    {
        const String name = StripLeadingSlashes(rest);
        if (name.empty() || !IsValidResourceName(name))
            RejectText(location);
        else
        {
            mScheme = scheme;
            mName = name;
        }
        break;
    }
    case ResourceAddress::eScheme_File:
    {
        const size_t innerColon = rest.find(':');
        if (innerColon == String::npos && rest[0] == '/')
            ParseRootedPath(*this, rest);
        else if (innerColon != String::npos && innerColon > 0 && innerColon + 1 < rest.length() &&
                 rest[innerColon + 1] == '/')
            ParseDrivePath(*this, rest);
        else
            RejectText(rest);
        break;
    }
    case ResourceAddress::eScheme_Http:
        if (rest.length() > 2 && rest[0] == '/' && rest[1] == '/')
        {
            mScheme = scheme;
            mName = rest;
        }
        else
            RejectText(rest);
        break;
    case ResourceAddress::eScheme_Logical: ParseLogical(*this, rest); break;
    case ResourceAddress::eScheme_VHArch:
    case ResourceAddress::eScheme_Bundle: remainder = ParseContainerChain(*this, whole, bang, scheme, colon + 1); break;
    case ResourceAddress::eScheme_WinExe:
        if (remainder.empty())
        {
            mScheme = scheme;
            mName = rest;
        }
        else
        {
            mScheme = scheme;
            mpParent = ResourceAddress::Intern(ResourceAddress(scheme, Symbol(rest), nullptr));
            const String old = remainder;
            CutMember(*this, old, whole.c_str(), remainder);
        }
        break;
    default: break;
    }
    return remainder;
}
