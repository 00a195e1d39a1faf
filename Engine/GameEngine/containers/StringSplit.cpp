// Splitting a text into words, with quoted elements.

#include "core/text/String.h"

#include "containers/DCArray.h"

#include <cstring>

namespace
{
bool AppendTrimmed(DCArray<String>& out, const char* first, const char* last, bool keepEmpty)
{
    String element(first, last);
    if (element.length() != static_cast<size_t>(last - first))
        return false;
    element.Trim();
    if (element.empty() && !keepEmpty)
        return true;
    return out.Push(element) != nullptr;
}
} // namespace

bool String::Split(const char* text, DCArray<String>& out, const char* separators)
{
    if (!text)
        return true;
    if (!separators)
        separators = " \t\n\r";
    bool isSeparator[256] = {};
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(separators); *s; ++s)
        isSeparator[*s] = true;
    auto separator = [&](char c) { return isSeparator[static_cast<unsigned char>(c)]; };

    const char* p = text;
    for (;;)
    {
        while (*p && separator(*p))
            ++p;
        if (!*p)
            return true;

        if (*p == '"' || *p == '\'')
        {
            // Double quotes keep an empty element, single quotes drop it.
            const char quote = *p;
            const bool keepEmpty = (quote == '"');
            const char* partner = p[1] ? std::strchr(p + 1, quote) : nullptr;
            if (!partner)
            {
                // An unpaired quote (or one that ends the text): the rest from the quote on.
                if (quote == '\'' && !p[1])
                    return true;
                return AppendTrimmed(out, p, p + std::strlen(p), false);
            }
            if (!AppendTrimmed(out, p + 1, partner, keepEmpty))
                return false;
            p = partner + 1;
            continue;
        }

        const char* end = p;
        while (*end && !separator(*end))
            ++end;
        if (!AppendTrimmed(out, p, end, false))
            return false;
        if (!*end)
            return true;
        p = end + 1;
    }
}
