#pragma once

// The engine's text type: a byte string with value semantics. Texts of up to 15 bytes live inside
// the object; longer ones take a block of capacity + 1 bytes from the string heap.
//
// No operation throws. Operations that may need a larger block return bool: when the block cannot
// be had (or the text would exceed kMaxLength) they return false and leave the String exactly as it
// was. Positions beyond the length never fault either; each operation documents what it does then.

#include "core/Assert.h"

#include <cstddef>
#include <cstdint>

template <typename T>
class DCArray;

class String
{
public:
    // "Not found" (and "to the end" for counts), i.e. -1 as an unsigned 64-bit value.
    static constexpr size_t npos = ~static_cast<size_t>(0);
    static constexpr size_t kInlineCapacity = 15;
    // Longest text a String holds; streams write lengths as 32-bit values.
    static constexpr size_t kMaxLength = 0x7FFFFFFEu;

    // The shared empty text, constant-initialised so it is usable from any static constructor.
    static const String EmptyString;

    constexpr String() noexcept : mBuf{}, mLength(0), mCapacity(kInlineCapacity) {}
    String(const char* text);                    // null gives the empty String
    String(const char* text, size_t count);      // count bytes (null text gives the empty String)
    String(const char* first, const char* last); // the bytes in [first, last)
    // An inline text is copied whole, in place; a heap text goes to CopyHeapText, which starts
    // from the empty state.
    String(const String& other) : mLength(other.mLength), mCapacity(kInlineCapacity)
    {
        if (other.IsInline())
        {
            mWords[0] = other.mWords[0];
            mWords[1] = other.mWords[1];
            return;
        }
        mWords[0] = 0;
        mWords[1] = 0;
        mLength = 0;
        CopyHeapText(other);
    }
    // Takes the text (inline bytes or heap block) and leaves other empty. Inline, like the
    // destructor's test below: arrays move and destroy their strings on every growth.
    String(String&& other) noexcept : mLength(other.mLength), mCapacity(other.mCapacity)
    {
        mWords[0] = other.mWords[0];
        mWords[1] = other.mWords[1];
        other.mWords[0] = 0;
        other.mWords[1] = 0;
        other.mLength = 0;
        other.mCapacity = kInlineCapacity;
    }
    explicit String(int32_t value);  // decimal, '-' when negative
    explicit String(uint32_t value); // decimal
    explicit String(uint64_t value); // decimal
    explicit String(float value);    // "%f"
    ~String()
    {
        if (!IsInline())
            Tidy();
    }

    // A failed copy (no memory) leaves the target unchanged.
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // --- Storage --------------------------------------------------------------------------------
    size_t length() const { return mLength; }
    size_t size() const { return mLength; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mLength == 0; }
    const char* c_str() const { return IsInline() ? mBuf : mPtr; }
    const char* data() const { return c_str(); }
    char* data() { return IsInline() ? mBuf : mPtr; }
    // Unchecked access: index must be below length() (index == length() reads the zero byte).
    char operator[](size_t index) const
    {
        ENGINE_ASSERT(index <= mLength);
        return c_str()[index];
    }
    char& operator[](size_t index)
    {
        ENGINE_ASSERT(index <= mLength);
        return data()[index];
    }

    bool reserve(size_t count); // capacity at least count
    bool resize(size_t count, char fill = '\0');
    void clear(); // length 0, keeps the block
    void swap(String& other) noexcept;

    // --- Standard byte-string editing (false: no memory or position beyond the length) -------
    bool assign(const char* text, size_t count);
    bool assign(const char* text);
    bool assign(const String& other);
    bool append(const char* text, size_t count);
    bool append(const char* text);
    bool append(const String& other);
    bool append(size_t count, char ch);
    bool push_back(char ch);
    bool insert(size_t pos, const char* text, size_t count); // false when pos > length()
    bool insert(size_t pos, const String& other);
    bool erase(size_t pos = 0, size_t count = npos);                            // false when pos > length()
    bool replace(size_t pos, size_t count, const char* text, size_t textCount); // pos > length(): false
    bool replace(size_t pos, size_t count, const String& other);
    // pos beyond the length gives the empty String (as does a failed allocation).
    String substr(size_t pos = 0, size_t count = npos) const;

    // Appending operators: when memory runs out the String is left unchanged; use append() where
    // the outcome matters.
    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator+=(char ch);

    // --- Search (npos when not found; a start beyond the length finds nothing but "") ---------
    size_t find(const char* text, size_t pos, size_t count) const;
    size_t find(const char* text, size_t pos = 0) const;
    size_t find(const String& other, size_t pos = 0) const;
    size_t find(char ch, size_t pos = 0) const;
    size_t rfind(const char* text, size_t pos, size_t count) const;
    size_t rfind(const char* text, size_t pos = npos) const;
    size_t rfind(const String& other, size_t pos = npos) const;
    size_t rfind(char ch, size_t pos = npos) const;
    size_t find_first_of(const char* set, size_t pos = 0) const;
    size_t find_first_not_of(const char* set, size_t pos = 0) const;
    size_t find_last_of(const char* set, size_t pos = npos) const;
    size_t find_last_not_of(const char* set, size_t pos = npos) const;

    // --- Ordering and equality --------------------------------------------------------------------
    // Common prefix as unsigned bytes, then the shorter text first: <0, 0 or >0.
    int Compare(const String& other) const;
    static int Compare(const char* a, size_t aLength, const char* b, size_t bLength);

    // --- Comparison and search of the text utilities ----------------------------------------------
    bool EqualsNoCase(const String& other) const;
    bool StartsWith(const String& other) const;
    bool EndsWith(const String& other) const;
    bool Contains(const String& other) const;
    bool ContainsNoCase(const String& other) const;
    bool IsGUID() const;
    // This String is the pattern; text is tested in mode 0.
    bool MatchesWildcardOf(const char* text) const;
    // Wildcard test: '*' any run of bytes, '?' any byte but '.', other bytes in either ASCII case.
    // patternEnd (or the pattern's zero byte) ends the pattern. Mode 0 and 3: the whole text;
    // mode 1: the pattern occurs anywhere in the text; mode 2: the text ends with a match.
    static bool MatchesWildcard(const char* pattern, const char* text, const char* patternEnd = nullptr, int mode = 0);
    // This String is the name tested against the ';'-separated option list (see ::MatchesOptionList).
    bool MatchesOptionList(const char* list, int mode = 0, bool* excluded = nullptr) const;

    // --- Editing in place -------------------------------------------------------------------------
    String& ToLower();
    String& ToUpper();
    String& Trim();
    String& TrimTrailingNewlines();
    String& RemoveSpaces();
    String& SpacesToUnderscores();
    String& RemoveAnyOf(const char* set);
    String& RemoveColonsAndQuotes();
    String& ReplaceBackslashes();
    String& SlashesToBackslashes();
    String& RemoveDelimited(const char* open, const char* close, bool collapseSpaces);
    String& RemoveExtension();
    // These two may grow the text: false (String unchanged) when memory runs out.
    bool ReplaceAll(const String& from, const String& to);
    bool SetExtension(const char* ext);

    // --- Path parts ('!' separates an archive from a member name) --------------------------------
    String FileName() const;
    String BaseName() const;
    String Directory() const;
    String ParentDirectoryName() const;
    String Extension() const;

    // --- Formatting and conversion ----------------------------------------------------------------
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String ToHex(const void* bytes, size_t count);
    // Appends the elements of text to out; separators null means " \t\n\r". False when memory ran
    // out (the elements appended until then stay).
    static bool Split(const char* text, DCArray<String>& out, const char* separators = nullptr);
    // The value in radix 2 to 36 (lower-case digits); false for another radix or no memory.
    static bool FromUInt64Radix(String& out, uint64_t value, uint32_t radix);

private:
    bool IsInline() const { return mCapacity <= kInlineCapacity; }
    // Makes room for count bytes, keeping the first keep bytes; false leaves the String as it was.
    bool Grow(size_t count, size_t keep);
    // The copy constructor's path for a source whose text lives on the heap.
    void CopyHeapText(const String& other);
    // Gives the heap block back and returns to the empty inline state.
    void Tidy();
    static size_t GrowCapacity(size_t requested, size_t oldCapacity);

    union
    {
        char mBuf[kInlineCapacity + 1];
        char* mPtr;
        // The inline bytes as two words, for whole-object copies and moves: typed stores, which
        // the compiler knows cannot change the counters of the array a string is copied into.
        uint64_t mWords[2];
    };
    uint64_t mLength;
    uint64_t mCapacity;
};

bool operator==(const String& a, const String& b);
bool operator==(const String& a, const char* b);
inline bool operator<(const String& a, const String& b)
{
    return a.Compare(b) < 0;
}
inline bool operator>(const String& a, const String& b)
{
    return a.Compare(b) > 0;
}
inline bool operator<=(const String& a, const String& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator>=(const String& a, const String& b)
{
    return a.Compare(b) >= 0;
}

// Concatenations; when memory runs out the result holds the left operand only.
String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

// Tests name against a ';'-separated list of wildcard patterns; a leading '-' marks an exclusion.
// An empty list matches. A matching exclusion makes the result false and sets *excluded (when
// given; it is cleared first). In mode 3 a pattern containing '/' is used from after its first '/'.
bool MatchesOptionList(const char* name, const char* list, int mode, bool* excluded);
