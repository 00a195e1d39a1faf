#include "language/TextAnnotations.h"

#include <cstring>
#include <strings.h>

namespace
{
bool DelimiterAt(const String& text, size_t at, const char* delimiter, size_t length)
{
    return at + length <= text.length() && strncasecmp(text.c_str() + at, delimiter, length) == 0;
}
} // namespace

void FindDelimitedRanges(const String& text, DCArray<Range>& out, const char* open, const char* close)
{
    out.Truncate(0);
    if (open == nullptr || close == nullptr || *open == '\0' || *close == '\0')
        return;
    const size_t openLength = std::strlen(open);
    const size_t closeLength = std::strlen(close);
    bool inside = false;
    size_t start = 0;
    for (size_t i = 0; i < text.length(); ++i)
    {
        if (!inside && DelimiterAt(text, i, open, openLength))
        {
            inside = true;
            start = i;
        }
        else if (inside && DelimiterAt(text, i, close, closeLength))
        {
            inside = false;
            out.Push(Range{static_cast<int32_t>(start), static_cast<int32_t>(i + closeLength - 1)});
        }
    }
}

void ExtractDelimitedText(const String& text, DCArray<String>& out, const char* open, const char* close,
                          DCArray<Range>* pRanges)
{
    out.Truncate(0);
    DCArray<Range> ownRanges;
    DCArray<Range>& ranges = pRanges != nullptr ? *pRanges : ownRanges;
    FindDelimitedRanges(text, ranges, open, close);
    // No span was found without both delimiters, so their lengths are read only when there is one.
    for (int32_t i = 0; i < ranges.GetSize(); ++i)
    {
        const int32_t openLength = static_cast<int32_t>(std::strlen(open));
        const int32_t closeLength = static_cast<int32_t>(std::strlen(close));
        const int32_t length = ranges[i].max - ranges[i].min + 1 - openLength - closeLength;
        out.Push(
            text.substr(static_cast<size_t>(ranges[i].min + openLength), static_cast<size_t>(length > 0 ? length : 0)));
    }
}

String& StripTextAnnotations(String& text)
{
    text.RemoveDelimited("[", "]", true);
    text.RemoveDelimited("{", "}", true);
    return text.Trim();
}
