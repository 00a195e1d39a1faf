#include "core/diag/TextBuffer.h"

#include "core/memory/MainHeap.h"

#include <cstddef>
#include <cstring>

bool TextBuffer::Init(int32_t size)
{
    Free();
    if (size < kHeaderSize + 1)
        return false;
    mpStart = static_cast<char*>(MainHeap::Alloc(static_cast<size_t>(size), 16));
    if (mpStart == nullptr)
        return false;
    std::memset(mpStart, 0, static_cast<size_t>(size));
    mpEnd = mpStart + size;
    mSize = size;
    Reset();
    return true;
}

void TextBuffer::Free()
{
    MainHeap::Free(mpStart);
    mpStart = nullptr;
    mpEnd = nullptr;
    mSize = 0;
    mpCurrent = nullptr;
}

void TextBuffer::MakeEmpty(Line* line, uint32_t flags, Line* next)
{
    line->mLength = 1;
    line->mFlags = flags;
    line->mpCategory = nullptr;
    line->mLevel = 0;
    line->mReserved = 0;
    line->mpNext = next;
    line->GetText()[0] = '\0';
}

void TextBuffer::Reset()
{
    if (mpStart == nullptr)
        return;
    MakeEmpty(StartLine(), 0, nullptr);
    mpCurrent = StartLine();
}

void TextBuffer::PutString(const char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        PutChar(*text);
}

void TextBuffer::PutChar(char c)
{
    if (mpCurrent == nullptr)
        return;
    if (c == '\n')
    {
        EndLine();
        return;
    }

    for (;;)
    {
        Line* line = mpCurrent;
        if (line->mpNext != nullptr)
        {
            // Growing into the next record drops it from the ring (one record per character).
            Line* next = line->mpNext;
            if (TextEnd(line) >= reinterpret_cast<char*>(next))
                line->mpNext = next->mpNext;
            break;
        }
        if (TextEnd(line) < mpEnd)
            break;

        // The line has reached the end of the buffer.
        if (line == StartLine())
            return; // one line fills the whole buffer: the rest of it is dropped

        // Move the line to the start of the buffer, leaving a stale copy behind.
        const int32_t count = line->mLength - 1;
        char* copy = static_cast<char*>(MainHeap::Alloc(static_cast<size_t>(count) + 1, 16));
        if (copy == nullptr)
            return;
        std::memcpy(copy, line->GetText(), static_cast<size_t>(count));
        const uint32_t flags = line->mFlags;
        line->mFlags |= Line::kFlag_Stale;
        Line* start = StartLine();
        Line* startNext = start->mpNext;
        MakeEmpty(start, flags, startNext);
        mpCurrent = start;
        for (int32_t i = 0; i < count; ++i)
            PutChar(copy[i]);
        MainHeap::Free(copy);
    }

    Line* line = mpCurrent;
    char* text = line->GetText();
    text[line->mLength - 1] = c;
    text[line->mLength] = '\0';
    ++line->mLength;
}

void TextBuffer::WrapToStart()
{
    Line* start = StartLine();
    MakeEmpty(start, 0, start->mpNext);
    mpCurrent = start;
}

void TextBuffer::EndLine()
{
    Line* line = mpCurrent;
    if (line == nullptr)
        return;
    // Records start on 8-byte boundaries, so that the headers handed to listeners are aligned.
    char* position = mpStart + ((TextEnd(line) - mpStart + 7) & ~static_cast<std::ptrdiff_t>(7));
    Line* fresh = reinterpret_cast<Line*>(position);

    if (position + kNewLineRoom > mpEnd)
    {
        line->mpNext = nullptr;
        WrapToStart();
        return;
    }
    if (line->mpNext == nullptr)
    {
        if (position + kNewLineRoom == mpEnd)
        {
            WrapToStart();
            return;
        }
        MakeEmpty(fresh, 0, nullptr);
        line->mpNext = fresh;
        mpCurrent = fresh;
        return;
    }
    Line* next = line->mpNext;
    if (position + kNewLineRoom > reinterpret_cast<char*>(next))
        next = next->mpNext;
    MakeEmpty(fresh, 0, next);
    line->mpNext = fresh;
    mpCurrent = fresh;
}

const TextBuffer::Line* TextBuffer::GetFirstLine() const
{
    if (mpCurrent == nullptr)
        return nullptr;
    return mpCurrent->mpNext != nullptr ? mpCurrent->mpNext : StartLine();
}

const TextBuffer::Line* TextBuffer::GetNextLine(const Line* line) const
{
    if (line == nullptr || line == mpCurrent)
        return nullptr;
    return line->mpNext != nullptr ? line->mpNext : StartLine();
}
