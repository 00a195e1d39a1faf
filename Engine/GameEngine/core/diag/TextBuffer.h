#pragma once

#include "meta/MetaFwd.h"

#include <cstdint>

// A fixed-size history of text lines kept as a ring of records inside one buffer (each record on
// an 8-byte boundary after the text of the one before): new text overwrites the oldest lines, never allocating except
// for the temporary copy made when a line reaches the end of the buffer and moves to its start.
class TextBuffer
{
public:
    // One record: this 32-byte header, then mLength bytes of zero-terminated text.
    struct Line
    {
        static constexpr uint32_t kFlag_Stale = 0x1000; // a dead copy left behind when the line moved

        int32_t mLength; // text bytes including the terminating zero (1 when empty)
        uint32_t mFlags;
        const char* mpCategory; // stamped when the line is completed
        int32_t mLevel;         // stamped when the line is completed
        int32_t mReserved;
        Line* mpNext; // the record after this one; for the current line, the oldest line

        // The line's type description, handed to console listeners with each line. The type
        // descriptions fill it when they register; it is null before.
        static inline MetaClassDescription* spDescription = nullptr;

        char* GetText() { return reinterpret_cast<char*>(this) + sizeof(Line); }
        const char* GetText() const { return reinterpret_cast<const char*>(this) + sizeof(Line); }
        bool IsStale() const { return (mFlags & kFlag_Stale) != 0; }
    };

    static constexpr int32_t kHeaderSize = 32;
    static constexpr int32_t kNewLineRoom = kHeaderSize + 8; // header and 8 text bytes

    TextBuffer() = default;
    ~TextBuffer() { Free(); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // False (and no buffer) when memory runs out or size cannot hold one empty line.
    bool Init(int32_t size);
    void Free();
    void Reset();

    void PutChar(char c);
    void PutString(const char* text);
    void EndLine();

    // The oldest line (which may be the current line when nothing else survives); null without a
    // buffer.
    const Line* GetFirstLine() const;
    // The line after line in age order; null once the walk reaches the current line. Stale copies
    // are returned too (check IsStale).
    const Line* GetNextLine(const Line* line) const;

    Line* GetCurrentLine() { return mpCurrent; }
    const Line* GetCurrentLine() const { return mpCurrent; }
    int32_t GetSize() const { return mSize; }
    const char* GetStart() const { return mpStart; }
    const char* GetEnd() const { return mpEnd; }

private:
    Line* StartLine() const { return reinterpret_cast<Line*>(mpStart); }
    static char* TextEnd(Line* line) { return reinterpret_cast<char*>(line) + kHeaderSize + line->mLength; }
    static void MakeEmpty(Line* line, uint32_t flags, Line* next);
    void WrapToStart();

    char* mpStart = nullptr;
    char* mpEnd = nullptr;
    int32_t mSize = 0;
    Line* mpCurrent = nullptr;
};

static_assert(sizeof(TextBuffer::Line) == TextBuffer::kHeaderSize, "a line header is 32 bytes");

// Described as "TextBuffer::Line" with its one member, mLength: the description listeners receive
// with every line.
template <>
struct MetaTypeDescriber<TextBuffer::Line>
{
    static void Describe(MetaClassDescription* pDescription);
};
