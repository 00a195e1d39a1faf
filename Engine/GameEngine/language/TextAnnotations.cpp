#include "language/TextAnnotations.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
// A delimiter looked for at each place of a line, ignoring case. Its first character, folded as the
// comparison folds it, is tested before the comparison is called: most places of a line fail there.
class DelimiterMatch
{
public:
    explicit DelimiterMatch(const char* delimiter)
        : mpDelimiter(delimiter), mLength(std::strlen(delimiter)), mFirst(std::tolower(Byte(delimiter[0])))
    {
    }
    size_t Length() const { return mLength; }
    bool At(const char* text, size_t textLength, size_t at) const
    {
        return at + mLength <= textLength && std::tolower(Byte(text[at])) == mFirst &&
               strncasecmp(text + at, mpDelimiter, mLength) == 0;
    }

private:
    static int Byte(char c) { return static_cast<unsigned char>(c); }
    const char* mpDelimiter;
    size_t mLength;
    int mFirst;
};
} // namespace

void FindDelimitedRanges(const String& text, DCArray<Range>& out, const char* open, const char* close)
{
    out.Truncate(0);
    if (open == nullptr || close == nullptr || *open == '\0' || *close == '\0')
        return;
    const DelimiterMatch opening(open);
    const DelimiterMatch closing(close);
    const char* chars = text.c_str();
    const size_t length = text.length();
    bool inside = false;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (!inside && opening.At(chars, length, i))
        {
            inside = true;
            start = i;
        }
        else if (inside && closing.At(chars, length, i))
        {
            inside = false;
            out.Push(Range{static_cast<int32_t>(start), static_cast<int32_t>(i + closing.Length() - 1)});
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
