#include "text/UTF8.h"

#include "core/text/String.h"

int32_t UTF8SequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

uint32_t UTF8Decode(const char*& p, const char* end)
{
    if (p >= end)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const int32_t length = UTF8SequenceLength(b[0]);
    if (end - p < length)
    {
        ++p;
        return 0;
    }
    p += length;
    switch (length)
    {
    case 2: return ((uint32_t{b[0]} << 6) & 0x7FF) | (b[1] & 0x3Fu);
    case 3: return ((uint32_t{b[0]} << 12) & 0xFFFF) | ((uint32_t{b[1]} << 6) & 0xFFF) | (b[2] & 0x3Fu);
    case 4:
        return ((uint32_t{b[0]} << 18) & 0x1FFFFF) | ((uint32_t{b[1]} << 12) & 0x3FFFF) |
               ((uint32_t{b[2]} << 6) & 0xFFF) | (b[3] & 0x3Fu);
    default: return b[0];
    }
}

void UTF8Advance(const char*& p, const char* end, int32_t n)
{
    for (; n > 0 && p < end; --n)
    {
        const int32_t length = UTF8SequenceLength(static_cast<unsigned char>(*p));
        p = end - p < length ? end : p + length;
    }
}

int32_t CountUTF8CodePoints(const char* begin, const char* end)
{
    int32_t count = 0;
    for (const char* p = begin; p < end; ++count)
    {
        const int32_t length = UTF8SequenceLength(static_cast<unsigned char>(*p));
        p = end - p < length ? end : p + length;
    }
    return count;
}

bool UsesUTF8(const Handle<Font>& font)
{
    const Font* object = font.GetObject();
    return object != nullptr && object->mbUnicode;
}

uint32_t UTF8Next(const char*& p, const char* end, bool utf8)
{
    if (utf8)
        return UTF8Decode(p, end);
    if (p >= end)
        return 0;
    return static_cast<unsigned char>(*p++);
}

uint32_t UTF8Previous(const char*& p, const char* start, const char* end, bool utf8)
{
    if (p <= start)
        return 0;
    --p;
    if (!utf8)
        return static_cast<unsigned char>(*p);
    while (p > start && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
        --p;
    const char* copy = p;
    return UTF8Decode(copy, end);
}

uint32_t UTF8Peek(const char* p, const char* end, bool utf8)
{
    return UTF8Next(p, end, utf8);
}

uint32_t UTF8PeekNext(const char* p, const char* end, bool utf8)
{
    UTF8Next(p, end, utf8);
    return UTF8Next(p, end, utf8);
}

void UTF8AdvanceBy(const char*& p, const char* end, int32_t n, bool utf8)
{
    if (utf8)
        UTF8Advance(p, end, n);
    else if (n > 0)
        p = end - p < n ? end : p + n;
}

int32_t UTF8Distance(const char* from, const char* to, bool utf8)
{
    return utf8 ? CountUTF8CodePoints(from, to) : static_cast<int32_t>(to - from);
}

int32_t UTF8StringLength(const String& text, bool utf8)
{
    return UTF8Distance(text.c_str(), text.c_str() + text.length(), utf8);
}

uint32_t UTF8Next(const char*& p, const char* end, const Handle<Font>& font)
{
    return UTF8Next(p, end, UsesUTF8(font));
}

uint32_t UTF8Previous(const char*& p, const char* start, const char* end, const Handle<Font>& font)
{
    return UTF8Previous(p, start, end, UsesUTF8(font));
}

uint32_t UTF8Peek(const char* p, const char* end, const Handle<Font>& font)
{
    return UTF8Peek(p, end, UsesUTF8(font));
}

uint32_t UTF8PeekNext(const char* p, const char* end, const Handle<Font>& font)
{
    return UTF8PeekNext(p, end, UsesUTF8(font));
}

void UTF8AdvanceBy(const char*& p, const char* end, int32_t n, const Handle<Font>& font)
{
    UTF8AdvanceBy(p, end, n, UsesUTF8(font));
}

int32_t UTF8Distance(const char* from, const char* to, const Handle<Font>& font)
{
    return UTF8Distance(from, to, UsesUTF8(font));
}

int32_t UTF8StringLength(const String& text, const Handle<Font>& font)
{
    return UTF8StringLength(text, UsesUTF8(font));
}
