#pragma once

// JSONTextWriter: the text output of the JSON meta stream. Keys and values are formatted without
// indentation, the way the stream's documents have always looked: doubles as "%g", integers as
// 32-bit signed numbers, strings escaped as yajl escapes them ('/' escaped, control characters as
// \u00XX with upper-case hex digits, no UTF-8 check). The structure ('{', ',', ...) is written by
// the caller. The text grows as needed, so a document of any length is kept whole.

#include <cstddef>
#include <cstdint>

class JSONTextWriter
{
public:
    explicit JSONTextWriter(size_t initialCapacity);
    ~JSONTextWriter();
    JSONTextWriter(const JSONTextWriter&) = delete;
    JSONTextWriter& operator=(const JSONTextWriter&) = delete;

    // False once anything could not be written (no memory).
    bool IsOk() const { return !mbFailed; }
    const char* GetData() const { return mpData; }
    size_t GetSize() const { return mSize; }
    // Empties the text, keeping its block for the next document.
    void Clear()
    {
        mSize = 0;
        mbFailed = !mpData;
    }
    // Drops the text from size on.
    void Truncate(size_t size)
    {
        if (size < mSize)
            mSize = size;
    }
    // Replaces the removeLength characters at offset at by length characters of pText (which
    // must not lie in this text); the rest of the text moves.
    void Splice(size_t at, size_t removeLength, const char* pText, size_t length);

    void Raw(char c)
    {
        if (mSize < mCapacity || Grow(1))
            mpData[mSize++] = c;
    }
    void Raw(const char* pText, size_t length)
    {
        if (!Reserve(length))
            return;
        __builtin_memcpy(mpData + mSize, pText, length);
        mSize += length;
    }
    // A key and its colon: "key": for a key text of at most kKeyBytes characters that needs no
    // escaping, read from a buffer of kKeyBytes characters (copied whole, which is cheaper).
    static constexpr size_t kKeyBytes = 24;
    void Key(const char* pKeyBuffer, size_t length)
    {
        if (!Reserve(kKeyBytes + 3))
            return;
        char* out = mpData + mSize;
        out[0] = '"';
        __builtin_memcpy(out + 1, pKeyBuffer, kKeyBytes);
        out[1 + length] = '"';
        out[2 + length] = ':';
        mSize += length + 3;
    }
    void String(const char* pText, size_t length);
    void Bool(bool value);
    void Int32(int32_t value);
    // "%g"; NaN and infinities, which JSON has no number for, as the strings "NaN", "Infinity" and
    // "-Infinity" so that the document stays valid and every value keeps its place.
    void Double(double value);
    void Base64(const void* pData, uint32_t length);

    // The "%g" text of a finite double (at most kMaxDoubleText characters, no terminator).
    static constexpr size_t kMaxDoubleText = 16;
    static size_t FormatDouble(double value, char* pOut);

private:
    bool Grow(size_t extra);
    // Room for extra more characters; false without memory.
    bool Reserve(size_t extra) { return mCapacity - mSize >= extra || Grow(extra); }

    char* mpData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    bool mbFailed = false;
};
