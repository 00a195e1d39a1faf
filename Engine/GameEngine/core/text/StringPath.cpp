// Path parts of a String: file name, directory, extension. '!' separates an archive from a member.

#include "core/text/String.h"

#include <cstring>

String String::FileName() const
{
    size_t cut = rfind('!');
    if (cut == npos)
        cut = rfind('\\');
    if (cut == npos)
        cut = rfind('/');
    return cut == npos ? *this : substr(cut + 1);
}

String String::BaseName() const
{
    String name = FileName();
    const size_t dot = name.rfind('.');
    if (dot != npos)
        name.erase(dot);
    return name;
}

String String::Directory() const
{
    size_t cut = rfind('\\');
    if (cut == npos)
        cut = rfind('/');
    return cut == npos ? String() : substr(0, cut + 1);
}

String String::ParentDirectoryName() const
{
    size_t cut = rfind('\\');
    if (cut == npos)
        cut = rfind('/');
    if (cut == npos)
        return *this;
    return substr(0, cut).FileName();
}

String String::Extension() const
{
    const size_t dot = rfind('.');
    return dot == npos ? String() : substr(dot + 1);
}

bool String::SetExtension(const char* ext)
{
    if (!ext)
        ext = "";
    if (*ext == '.')
        ++ext;
    const size_t dot = rfind('.');
    if (dot == npos)
    {
        // Appended in one step so that a failure leaves the text as it was.
        const size_t extLength = std::strlen(ext);
        if (extLength > kMaxLength || length() + 1 > kMaxLength - extLength || !reserve(length() + 1 + extLength))
            return false;
        append(".", 1);
        return append(ext, extLength);
    }
    return replace(dot + 1, npos, ext, std::strlen(ext));
}

String& String::RemoveExtension()
{
    const size_t dot = rfind('.');
    if (dot != npos)
        erase(dot);
    return *this;
}
