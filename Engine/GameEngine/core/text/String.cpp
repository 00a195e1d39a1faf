#include "core/text/String.h"

#include "core/memory/StringAllocator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

constinit const String String::EmptyString;

namespace
{
char* AllocateBlock(size_t bytes)
{
    return static_cast<char*>(StringAllocator::Allocate(bytes));
}

void ReleaseBlock(char* block, size_t bytes)
{
    StringAllocator::Deallocate(block, bytes);
}

// The decimal text of an integer ('-' when negative), as "%d" / "%u" / "%llu" print it; names
// and keys are made from ids often, so this takes no trip through the formatter.
template <class Integer>
void AssignDecimal(String& out, Integer value)
{
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    if (end.ec == std::errc())
        out.assign(text, static_cast<size_t>(end.ptr - text));
}

bool PointsInto(const char* p, const char* begin, size_t count)
{
    // Compared as integers: relational comparison of unrelated pointers is unspecified.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a <= b + count;
}
} // namespace

size_t String::GrowCapacity(size_t requested, size_t oldCapacity)
{
    size_t capacity = requested | kInlineCapacity;
    if (capacity > kMaxLength)
        return requested;
    if (capacity / 3 < oldCapacity / 2)
    {
        const size_t larger = oldCapacity + oldCapacity / 2;
        if (larger <= kMaxLength && larger > capacity)
            capacity = larger;
    }
    return capacity;
}

String::String(const char* text) : String()
{
    if (text)
        assign(text, std::strlen(text));
}

String::String(const char* text, size_t count) : String()
{
    if (text)
        assign(text, count);
}

String::String(const char* first, const char* last) : String()
{
    if (first && last && last > first)
        assign(first, static_cast<size_t>(last - first));
}

void String::CopyHeapText(const String& other)
{
    // A short text in a kept heap block (cleared or erased) fits the inline bytes, which the empty
    // state zeroed, so the terminator is there.
    if (other.mLength <= kInlineCapacity)
    {
        std::memcpy(mBuf, other.data(), other.mLength);
        mLength = other.mLength;
        return;
    }
    assign(other.data(), other.mLength);
}

String::String(int32_t value) : String()
{
    AssignDecimal(*this, value);
}

String::String(uint32_t value) : String()
{
    AssignDecimal(*this, value);
}

String::String(uint64_t value) : String()
{
    AssignDecimal(*this, value);
}

String::String(float value) : String()
{
    char text[64]; // "%f" of the largest float is 47 bytes
    const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    if (n > 0 && static_cast<size_t>(n) < sizeof text)
        assign(text, static_cast<size_t>(n));
}

String& String::operator=(const String& other)
{
    if (this != &other)
        assign(other.data(), other.mLength);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
    {
        Tidy();
        swap(other);
    }
    return *this;
}

String& String::operator=(const char* text)
{
    assign(text);
    return *this;
}

void String::Tidy()
{
    if (!IsInline())
        ReleaseBlock(mPtr, mCapacity + 1);
    mCapacity = kInlineCapacity;
    mLength = 0;
    mBuf[0] = '\0';
}

void String::swap(String& other) noexcept
{
    unsigned char temp[sizeof(String)];
    std::memcpy(temp, static_cast<void*>(this), sizeof(String));
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(String));
    std::memcpy(static_cast<void*>(&other), temp, sizeof(String));
}

bool String::Grow(size_t count, size_t keep)
{
    if (count <= mCapacity)
        return true;
    if (count > kMaxLength)
        return false;
    const size_t capacity = GrowCapacity(count, mCapacity);
    char* block = AllocateBlock(capacity + 1);
    if (!block)
        return false;
    const char* old = data();
    if (keep > mLength)
        keep = mLength;
    std::memcpy(block, old, keep);
    block[keep] = '\0';
    if (!IsInline())
        ReleaseBlock(mPtr, mCapacity + 1);
    mPtr = block;
    mCapacity = capacity;
    mLength = keep;
    return true;
}

bool String::reserve(size_t count)
{
    return Grow(count, mLength);
}

bool String::resize(size_t count, char fill)
{
    if (count <= mLength)
    {
        mLength = count;
        data()[count] = '\0';
        return true;
    }
    return append(count - mLength, fill);
}

void String::clear()
{
    mLength = 0;
    data()[0] = '\0';
}

bool String::replace(size_t pos, size_t count, const char* text, size_t textCount)
{
    if (pos > mLength)
        return false;
    if (!text)
        textCount = 0;
    if (count > mLength - pos)
        count = mLength - pos;
    const size_t kept = mLength - count;
    if (textCount > kMaxLength || kept > kMaxLength - textCount)
        return false;
    const size_t newLength = kept + textCount;
    const size_t tail = mLength - pos - count;

    if (newLength <= mCapacity)
    {
        char* d = data();
        if (textCount && PointsInto(text, d, mLength))
        {
            // The replacement lives in our own bytes, which the move below would shift: copy it.
            String copy(text, textCount);
            if (copy.mLength != textCount)
                return false;
            return replace(pos, count, copy.data(), textCount);
        }
        std::memmove(d + pos + textCount, d + pos + count, tail);
        if (textCount)
            std::memcpy(d + pos, text, textCount);
        mLength = newLength;
        d[newLength] = '\0';
        return true;
    }

    // A new block: the old one stays alive until everything (our own bytes included) is copied.
    const size_t capacity = GrowCapacity(newLength, mCapacity);
    char* block = AllocateBlock(capacity + 1);
    if (!block)
        return false;
    const char* d = data();
    std::memcpy(block, d, pos);
    if (textCount)
        std::memcpy(block + pos, text, textCount);
    std::memcpy(block + pos + textCount, d + pos + count, tail);
    block[newLength] = '\0';
    if (!IsInline())
        ReleaseBlock(mPtr, mCapacity + 1);
    mPtr = block;
    mCapacity = capacity;
    mLength = newLength;
    return true;
}

bool String::replace(size_t pos, size_t count, const String& other)
{
    return replace(pos, count, other.data(), other.mLength);
}

bool String::assign(const char* text, size_t count)
{
    return replace(0, mLength, text, count);
}

bool String::assign(const char* text)
{
    return assign(text, text ? std::strlen(text) : 0);
}

bool String::assign(const String& other)
{
    return this == &other || assign(other.data(), other.mLength);
}

bool String::append(const char* text, size_t count)
{
    return replace(mLength, 0, text, count);
}

bool String::append(const char* text)
{
    return append(text, text ? std::strlen(text) : 0);
}

bool String::append(const String& other)
{
    return append(other.data(), other.mLength);
}

bool String::append(size_t count, char ch)
{
    if (count > kMaxLength || mLength > kMaxLength - count)
        return false;
    if (!Grow(mLength + count, mLength))
        return false;
    char* d = data();
    std::memset(d + mLength, static_cast<unsigned char>(ch), count);
    mLength += count;
    d[mLength] = '\0';
    return true;
}

bool String::push_back(char ch)
{
    return append(1, ch);
}

bool String::insert(size_t pos, const char* text, size_t count)
{
    return replace(pos, 0, text, count);
}

bool String::insert(size_t pos, const String& other)
{
    return replace(pos, 0, other.data(), other.mLength);
}

bool String::erase(size_t pos, size_t count)
{
    if (pos > mLength)
        return false;
    if (count > mLength - pos)
        count = mLength - pos;
    char* d = data();
    std::memmove(d + pos, d + pos + count, mLength - pos - count);
    mLength -= count;
    d[mLength] = '\0';
    return true;
}

String String::substr(size_t pos, size_t count) const
{
    if (pos > mLength)
        return String();
    if (count > mLength - pos)
        count = mLength - pos;
    return String(data() + pos, count);
}

String& String::operator+=(const String& other)
{
    append(other);
    return *this;
}

String& String::operator+=(const char* text)
{
    append(text);
    return *this;
}

String& String::operator+=(char ch)
{
    append(1, ch);
    return *this;
}

// --- Search -------------------------------------------------------------------------------------

namespace
{
struct ByteSet
{
    bool has[256] = {};
    explicit ByteSet(const char* set)
    {
        if (set)
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; ++p)
                has[*p] = true;
    }
    bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};
} // namespace

size_t String::find(const char* text, size_t pos, size_t count) const
{
    if (!text)
        count = 0;
    if (pos > mLength || count > mLength - pos)
        return npos;
    if (count == 0)
        return pos;
    const char* d = data();
    const void* hit = memmem(d + pos, mLength - pos, text, count);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - d) : npos;
}

size_t String::find(const char* text, size_t pos) const
{
    return find(text, pos, text ? std::strlen(text) : 0);
}

size_t String::find(const String& other, size_t pos) const
{
    return find(other.data(), pos, other.mLength);
}

size_t String::find(char ch, size_t pos) const
{
    if (pos >= mLength)
        return npos;
    const char* d = data();
    const void* hit = std::memchr(d + pos, static_cast<unsigned char>(ch), mLength - pos);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - d) : npos;
}

size_t String::rfind(const char* text, size_t pos, size_t count) const
{
    if (!text)
        count = 0;
    if (count > mLength)
        return npos;
    size_t start = mLength - count;
    if (pos < start)
        start = pos;
    const char* d = data();
    for (size_t i = start + 1; i-- > 0;)
        if (std::memcmp(d + i, text, count) == 0)
            return i;
    return npos;
}

size_t String::rfind(const char* text, size_t pos) const
{
    return rfind(text, pos, text ? std::strlen(text) : 0);
}

size_t String::rfind(const String& other, size_t pos) const
{
    return rfind(other.data(), pos, other.mLength);
}

size_t String::rfind(char ch, size_t pos) const
{
    return rfind(&ch, pos, 1);
}

size_t String::find_first_of(const char* set, size_t pos) const
{
    const ByteSet in(set);
    const char* d = data();
    for (size_t i = pos; i < mLength; ++i)
        if (in(d[i]))
            return i;
    return npos;
}

size_t String::find_first_not_of(const char* set, size_t pos) const
{
    const ByteSet in(set);
    const char* d = data();
    for (size_t i = pos; i < mLength; ++i)
        if (!in(d[i]))
            return i;
    return npos;
}

size_t String::find_last_of(const char* set, size_t pos) const
{
    if (mLength == 0)
        return npos;
    const ByteSet in(set);
    const char* d = data();
    for (size_t i = (pos < mLength ? pos : mLength - 1) + 1; i-- > 0;)
        if (in(d[i]))
            return i;
    return npos;
}

size_t String::find_last_not_of(const char* set, size_t pos) const
{
    if (mLength == 0)
        return npos;
    const ByteSet in(set);
    const char* d = data();
    for (size_t i = (pos < mLength ? pos : mLength - 1) + 1; i-- > 0;)
        if (!in(d[i]))
            return i;
    return npos;
}

// --- Ordering -----------------------------------------------------------------------------------

int String::Compare(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const size_t common = aLength < bLength ? aLength : bLength;
    if (common)
    {
        const int c = std::memcmp(a, b, common); // memcmp compares unsigned bytes
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

int String::Compare(const String& other) const
{
    return Compare(data(), mLength, other.data(), other.mLength);
}

bool operator==(const String& a, const String& b)
{
    return a.length() == b.length() && std::memcmp(a.data(), b.data(), a.length()) == 0;
}

bool operator==(const String& a, const char* b)
{
    const size_t n = b ? std::strlen(b) : 0;
    return a.length() == n && (n == 0 || std::memcmp(a.data(), b, n) == 0);
}

String operator+(const String& a, const String& b)
{
    String result;
    if (result.reserve(a.length() + b.length()))
    {
        result.append(a);
        result.append(b);
    }
    else
        result.assign(a);
    return result;
}

String operator+(const String& a, const char* b)
{
    const size_t n = b ? std::strlen(b) : 0;
    String result;
    if (result.reserve(a.length() + n))
    {
        result.append(a);
        result.append(b, n);
    }
    else
        result.assign(a);
    return result;
}

String operator+(const char* a, const String& b)
{
    String result(a);
    result.append(b);
    return result;
}
