#include "text/MarkupParser.h"

#include "core/text/Symbol.h"
#include "text/StyleAttributes.h"
#include "text/UTF8.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr const char* kTagSpace = " \t\r\n";

String Trimmed(const char* begin, const char* end)
{
    while (begin < end && std::strchr(kTagSpace, *begin) != nullptr)
        ++begin;
    while (end > begin && std::strchr(kTagSpace, end[-1]) != nullptr)
        --end;
    return String(begin, static_cast<size_t>(end - begin));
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

} // namespace

bool TextChunk::Parse(const char*& cursor, const char* end)
{
    mElements.reserve(static_cast<size_t>(end - cursor));
    bool escaped = false;
    while (cursor < end)
    {
        const auto byte = static_cast<unsigned char>(*cursor);
        uint32_t codePoint = byte;
        if (byte < 0x80)
            ++cursor; // the common case: one byte, nothing to decode
        else
            codePoint = UTF8Decode(cursor, end);
        if (!escaped && codePoint == '\\')
        {
            escaped = true;
            continue;
        }
        escaped = false;
        mElements.emplace_back(codePoint);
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
    mName = Trimmed(begin, split);
    mValue = Trimmed(split + 1, close);
    return true;
}

void MarkupChunk::Apply(MarkupParseState& state) const
{
    if (mName.empty() && mValue.empty())
    {
        state.mCurrent = state.mBase;
        return;
    }
    const IStyleAttribute* attribute = FindStyleAttribute(mName);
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
    mName = Trimmed(begin, split);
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
    const char* runStart = mpCursor;
    int32_t count = 0;
    bool escaped = false;
    while (mpCursor < end)
    {
        const auto byte = static_cast<unsigned char>(*mpCursor);
        const char* next = mpCursor + 1;
        uint32_t codePoint = byte;
        if (byte >= 0x80)
        {
            next = mpCursor;
            codePoint = UTF8Decode(next, end);
        }
        if (escaped)
        {
            ++count;
            escaped = false;
        }
        else if (codePoint == '\\')
            escaped = true;
        else if (codePoint == '^' || codePoint == '<')
        {
            if (count > 0)
                break;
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
        else
            ++count;
        mpCursor = next;
    }
    if (count == 0)
        return nullptr;
    auto text = std::make_unique<TextChunk>();
    const char* range = runStart;
    text->Parse(range, mpCursor);
    return text;
}

void ParseMarkup(const String& text, const TextStyle& base, ElementSpanList& spans)
{
    MarkupParseState state(base, spans);
    MarkupParser parser(text);
    while (std::unique_ptr<IChunk> chunk = parser.NextChunk())
        chunk->Apply(state);
}
