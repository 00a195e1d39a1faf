#include "text/MarkupParser.h"

#include "core/text/Symbol.h"
#include "text/StyleAttributes.h"
#include "text/UTF8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The white space trimmed from a tag's name and value.
inline bool IsTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Into the chunk's own string, whose storage a short name or value reuses.
void AssignTrimmed(String& out, const char* begin, const char* end)
{
    while (begin < end && IsTagSpace(*begin))
        ++begin;
    while (end > begin && IsTagSpace(end[-1]))
        --end;
    out.assign(begin, static_cast<size_t>(end - begin));
}

// The bytes up to the closing delimiter, the cursor moved past it; false when the end comes first.
bool ReadTagText(const char*& cursor, const char* end, char close, const char*& textBegin, const char*& textEnd)
{
    const void* found = std::memchr(cursor, close, static_cast<size_t>(end - cursor));
    if (found == nullptr)
    {
        cursor = end;
        return false;
    }
    textBegin = cursor;
    textEnd = static_cast<const char*>(found);
    cursor = textEnd + 1;
    return true;
}

// One code point at the cursor, which moves past it; bytes below 0x80 (nearly all of them) need
// no decoding.
inline uint32_t NextCodePoint(const char*& cursor, const char* end)
{
    const auto byte = static_cast<unsigned char>(*cursor);
    if (byte < 0x80)
    {
        ++cursor;
        return byte;
    }
    return UTF8Decode(cursor, end);
}

// A byte that is its own code point and neither a tag opener nor the escape.
inline bool IsPlainByte(unsigned char byte)
{
    return byte < 0x80 && byte != '^' && byte != '<' && byte != '\\';
}

inline bool IsTagOpener(uint32_t codePoint)
{
    return codePoint == '^' || codePoint == '<';
}

// At least the code points of the run from the cursor: the bytes up to the first tag opener byte.
// An escaped opener makes the run longer, and the vector then grows.
size_t RunBytesBound(const char* cursor, const char* end)
{
    const size_t left = static_cast<size_t>(end - cursor);
    const void* style = std::memchr(cursor, '^', left);
    const size_t styleAt = style != nullptr ? static_cast<size_t>(static_cast<const char*>(style) - cursor) : left;
    const void* image = std::memchr(cursor, '<', styleAt);
    return image != nullptr ? static_cast<size_t>(static_cast<const char*>(image) - cursor) : styleAt;
}

// The end of the stretch from the cursor that is only single-byte characters without a backslash.
// The caller has already found that the bytes up to the limit hold no tag opener.
const char* PlainStretchEnd(const char* cursor, const char* limit)
{
    while (cursor < limit)
    {
        const auto byte = static_cast<unsigned char>(*cursor);
        if (byte >= 0x80 || byte == '\\')
            break;
        ++cursor;
    }
    return cursor;
}

} // namespace

// The run up to the next tag opener that no backslash makes ordinary, or the end: the cursor stops
// on the opener. Each code point is decoded once, straight into the run's elements.
bool TextChunk::Parse(const char*& cursor, const char* end)
{
    const char* const bound = cursor + RunBytesBound(cursor, end);
    mElements.reserve(static_cast<size_t>(bound - cursor));
    bool escaped = false;
    while (cursor < end)
    {
        // Plain ASCII (nearly every byte) goes straight to the elements. Before the bound no byte
        // opens a tag, so only escapes and multi-byte characters end a stretch there.
        if (!escaped)
        {
            const char* const limit = std::max(cursor, bound);
            const char* plain = PlainStretchEnd(cursor, limit);
            if (plain == limit)
                while (plain < end && IsPlainByte(static_cast<unsigned char>(*plain)))
                    ++plain;
            for (const char* at = cursor; at < plain; ++at)
                mElements.emplace_back(static_cast<unsigned char>(*at));
            cursor = plain;
            if (cursor == end)
                break;
        }
        const char* next = cursor;
        const uint32_t codePoint = NextCodePoint(next, end);
        if (escaped)
            escaped = false;
        else if (codePoint == '\\')
        {
            escaped = true;
            cursor = next;
            continue;
        }
        else if (IsTagOpener(codePoint))
            break;
        mElements.emplace_back(codePoint);
        cursor = next;
    }
    return true;
}

void TextChunk::Apply(MarkupParseState& state) const
{
    auto* span = new TextElementSpan(state.mCurrent);
    span->mElements = std::move(mElements);
    state.mSpans.push_back(Ptr<IElementSpan>(span));
}

bool MarkupChunk::Parse(const char*& cursor, const char* end)
{
    const char* begin = nullptr;
    const char* close = nullptr;
    if (!ReadTagText(cursor, end, '^', begin, close))
        return false;
    if (begin == close)
        return true; // "^^": back to the base style
    const void* colon = std::memchr(begin, ':', static_cast<size_t>(close - begin));
    if (colon == nullptr)
        return false;
    const char* split = static_cast<const char*>(colon);
    AssignTrimmed(mName, begin, split);
    AssignTrimmed(mValue, split + 1, close);
    return true;
}

void MarkupChunk::Apply(MarkupParseState& state) const
{
    if (mName.empty() && mValue.empty())
    {
        state.mCurrent = state.mBase;
        return;
    }
    // Texts repeat the same few tags: the attribute table is searched once per name in a row.
    if (!state.mbHaveLastAttribute || !(state.mLastAttributeName == mName))
    {
        state.mpLastAttribute = FindStyleAttribute(mName);
        state.mLastAttributeName.assign(mName);
        state.mbHaveLastAttribute = true;
    }
    const IStyleAttribute* attribute = state.mpLastAttribute;
    if (attribute == nullptr)
        return;
    if (mValue.empty())
        attribute->ResetFromBase(state.mBase, state.mCurrent);
    else
        attribute->Apply(mValue, state.mCurrent);
}

bool ImageChunk::Parse(const char*& cursor, const char* end)
{
    const char* begin = nullptr;
    const char* close = nullptr;
    if (!ReadTagText(cursor, end, '>', begin, close))
        return false;
    const void* colon = std::memchr(begin, ':', static_cast<size_t>(close - begin));
    const char* split = colon != nullptr ? static_cast<const char*>(colon) : close;
    AssignTrimmed(mName, begin, split);
    if (colon != nullptr && split + 1 < close)
    {
        // atof needs its own terminated copy: the tag's text is not.
        const String number(split + 1, static_cast<size_t>(close - split - 1));
        mOffset = static_cast<float>(std::atof(number.c_str()));
    }
    return true;
}

void ImageChunk::Apply(MarkupParseState& state) const
{
    String name = mName;
    if (!name.EndsWith(String(".d3dtx")))
        name += ".d3dtx";
    Handle<QXTexture> texture = Handle<QXTexture>::HandleFromName(Symbol(name));
    QXTexture* object = texture.GetObject();
    if (object == nullptr)
        return;
    object->RequestResident();
    auto* span = new ImageElementSpan(state.mCurrent);
    span->mElements.emplace_back(texture, mOffset);
    state.mSpans.push_back(Ptr<IElementSpan>(span));
}

std::unique_ptr<IChunk> MarkupParser::NextChunk()
{
    const char* end = mText.c_str() + mText.length();
    if (mpCursor >= end)
        return nullptr;
    const char* next = mpCursor;
    const uint32_t codePoint = NextCodePoint(next, end);
    if (IsTagOpener(codePoint))
    {
        std::unique_ptr<IChunk> tag;
        if (codePoint == '^')
            tag = std::make_unique<MarkupChunk>();
        else
            tag = std::make_unique<ImageChunk>();
        mpCursor = next;
        if (tag->Parse(mpCursor, end))
            return tag;
        return nullptr;
    }
    auto text = std::make_unique<TextChunk>();
    text->Parse(mpCursor, end);
    // Only a backslash ending the text leaves a run without characters.
    if (text->mElements.empty())
        return nullptr;
    return text;
}

// The chunks of NextChunk, each read once and applied at once; they live on the stack, since
// nothing keeps a chunk once it is applied.
void ParseMarkup(const String& text, const TextStyle& base, ElementSpanList& spans)
{
    MarkupParseState state(base, spans);
    const char* cursor = text.c_str();
    const char* end = cursor + text.length();
    while (cursor < end)
    {
        const char* next = cursor;
        const uint32_t codePoint = NextCodePoint(next, end);
        if (codePoint == '^')
        {
            cursor = next;
            MarkupChunk tag;
            if (!tag.Parse(cursor, end))
                return;
            tag.Apply(state);
        }
        else if (codePoint == '<')
        {
            cursor = next;
            ImageChunk tag;
            if (!tag.Parse(cursor, end))
                return;
            tag.Apply(state);
        }
        else
        {
            TextChunk run;
            run.Parse(cursor, end);
            if (run.mElements.empty())
                return;
            run.Apply(state);
        }
    }
}
