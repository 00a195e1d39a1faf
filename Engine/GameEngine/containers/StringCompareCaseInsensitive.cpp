#include "containers/StringCompareCaseInsensitive.h"

#include "core/text/String.h"

namespace
{

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

} // namespace

// Orders exactly as String::Compare of lower-cased copies would, but folds byte by byte in place:
// a comparator that copies would allocate on every tree step and could compare the wrong text when
// a copy fails for want of memory.
bool StringCompareCaseInsensitive::operator()(const String& a, const String& b) const
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.c_str());
    const size_t la = a.length();
    const size_t lb = b.length();
    const size_t common = la < lb ? la : lb;
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char ca = FoldAscii(pa[i]);
        const unsigned char cb = FoldAscii(pb[i]);
        if (ca != cb)
            return ca < cb;
    }
    return la < lb;
}
