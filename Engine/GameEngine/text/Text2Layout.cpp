#include "text/Text2Layout.h"

#include "render/config/RenderPrefs.h"
#include "text/MarkupParser.h"
#include "text/TextLineBreaks.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace
{

// Walks the elements of the spans in order. A span without elements ends the walk. Entering a
// span of characters looks its font up once for all of them.
struct ElementCursor
{
    explicit ElementCursor(const ElementSpanList& spans) : mSpans(spans) { Enter(0); }

    bool HasElement() const { return mIndex < mCount; }
    const IElementSpan& Span() const { return *mSpans[mSpan]; }
    const IElement& Element() const
    {
        return mpTextSpan != nullptr ? mpTextSpan->mElements[static_cast<size_t>(mIndex)] : Span().GetElement(mIndex);
    }

    // The element after the current one, or null.
    const IElement* PeekNext() const
    {
        if (mIndex + 1 < mCount)
            return &Span().GetElement(mIndex + 1);
        if (mSpan + 1 < mSpans.size() && mSpans[mSpan + 1]->GetCount() > 0)
            return &mSpans[mSpan + 1]->GetElement(0);
        return nullptr;
    }

    // The code point after the current text element when that is a character as well.
    bool PeekNextCodePoint(uint32_t& out) const
    {
        if (mpTextSpan != nullptr && mIndex + 1 < mCount)
        {
            out = mpTextSpan->mElements[static_cast<size_t>(mIndex) + 1].mCodePoint;
            return true;
        }
        const TextElement* next = AsText(PeekNext());
        if (next == nullptr)
            return false;
        out = next->mCodePoint;
        return true;
    }

    void Advance()
    {
        if (++mIndex < mCount)
            return;
        Enter(mSpan + 1);
    }

    // Text elements are of one final type: a type comparison answers without a cast's search.
    static const TextElement* AsText(const IElement* element)
    {
        return element != nullptr && typeid(*element) == typeid(TextElement) ? static_cast<const TextElement*>(element)
                                                                             : nullptr;
    }

    const ElementSpanList& mSpans;
    size_t mSpan = 0;
    int32_t mIndex = 0;
    int32_t mCount = 0;
    const TextElementSpan* mpTextSpan = nullptr; // the current span when it holds characters
    const Font* mpFont = nullptr;                // its style's font (null: characters measure 0)
    const TextStyle* mpStyle = nullptr;          // the current span's

private:
    void Enter(size_t span)
    {
        mSpan = span;
        mIndex = 0;
        mCount = 0;
        mpTextSpan = nullptr;
        mpFont = nullptr;
        mpStyle = nullptr;
        if (span >= mSpans.size())
            return;
        const IElementSpan* current = mSpans[span].Get();
        mCount = current->GetCount();
        mpStyle = &current->GetStyle();
        if (typeid(*current) == typeid(TextElementSpan))
        {
            mpTextSpan = static_cast<const TextElementSpan*>(current);
            mpFont = GetStyleFont(mpTextSpan->mStyle);
        }
    }
};

struct Fragment
{
    const IElement* mpElement;
    const TextStyle* mpStyle; // the span's
    float mAdvance;
    uint32_t mCodePoint; // of a character
    bool mbText;
    bool mbWhitespace;
};

struct Word
{
    std::vector<Fragment> mFragments;
    float mWidth = 0.0f;
    bool mbHardBreak = false;
    const TextStyle* mpStyle = nullptr;
};

// One word: characters up to a break opportunity, an image, or a line break. False when the
// elements are used up (a call that only dropped whitespace still answers true).
bool GetNextWord(ElementCursor& cursor, float lineWidth, bool trimLeading, Word& word)
{
    word.mFragments.clear();
    word.mWidth = 0.0f;
    word.mbHardBreak = false;
    bool read = false;
    while (cursor.HasElement())
    {
        const TextStyle& style = *cursor.mpStyle;
        const IElement& element = cursor.Element();
        read = true;
        word.mpStyle = &style;
        const TextElement* text =
            cursor.mpTextSpan != nullptr ? static_cast<const TextElement*>(&element) : ElementCursor::AsText(&element);
        const bool whitespace = text != nullptr ? text->IsWhitespace() : element.IsWhitespace();
        if (whitespace && trimLeading && !(lineWidth > 0.0f))
        {
            cursor.Advance();
            continue;
        }
        if (text != nullptr ? text->IsLineBreak() : element.IsLineBreak())
        {
            word.mbHardBreak = true;
            cursor.Advance();
            break;
        }
        // A character measures as TextElement::GetAdvance does, with the font looked up once per span.
        float advance = 0.0f;
        if (cursor.mpTextSpan == nullptr)
            advance = element.GetAdvance(style);
        else if (cursor.mpFont != nullptr)
            advance = cursor.mpFont->GetGlyph(text->mCodePoint).mXAdvance * style.mGlyphScale * style.mKerning;
        word.mWidth += advance;
        word.mFragments.push_back(
            Fragment{&element, &style, advance, text != nullptr ? text->mCodePoint : 0u, text != nullptr, whitespace});
        uint32_t next = 0;
        const bool nextIsText = cursor.PeekNextCodePoint(next);
        cursor.Advance();
        if (text == nullptr || !nextIsText || CanBreakBetween(text->mCodePoint, next))
            break;
    }
    return read;
}

class Wrapper
{
public:
    Wrapper(bool trimLeading, bool wrap, float width, std::vector<Ptr<IInlineBox>>& boxes)
        : mbTrimLeading(trimLeading), mbWrap(wrap), mWidth(width), mBuilder(boxes)
    {
    }

    void Run(ElementCursor& cursor)
    {
        Word word;
        for (;;)
        {
            if (cursor.mpTextSpan != nullptr)
                PlaceSpanWords(cursor);
            if (!GetNextWord(cursor, mSum, mbTrimLeading, word))
                break;
            if (word.mbHardBreak)
            {
                if (word.mpStyle != nullptr)
                    mBuilder.SetStyle(*word.mpStyle);
                mBuilder.AddLineBreak();
                mSum = 0.0f;
            }
            else if (!mbWrap || word.mWidth + mSum < mWidth)
            {
                const float skipped = EmitRange(word, 0, word.mFragments.size(), mbTrimLeading && !(mSum > 0.0f));
                mSum += word.mWidth - skipped;
            }
            else if (word.mWidth >= mWidth)
                Split(word);
            else
            {
                mBuilder.AddLineBreak();
                const float skipped = EmitRange(word, 0, word.mFragments.size(), mbTrimLeading);
                mSum = word.mWidth - skipped;
            }
        }
        mBuilder.FlushText();
    }

private:
    // Plain text needs no fragments: the words of the current span of characters are measured,
    // placed and handed to the builder straight from its elements, exactly as the general path
    // would, the words placed one after another on a line in one run. Stops, leaving the cursor on
    // it, at the first word that needs more: one reaching the span's last character (it may go on
    // in the next span), a line break, whitespace trimmed at a line's start, or a word longer than
    // a whole line.
    void PlaceSpanWords(ElementCursor& cursor)
    {
        const TextElementSpan& span = *cursor.mpTextSpan;
        const TextElement* const elements = span.mElements.data();
        const size_t count = span.mElements.size();
        const Font* const font = cursor.mpFont;
        const float scale = span.mStyle.mGlyphScale;
        const float kerning = span.mStyle.mKerning;
        if (mAdvances.size() < count)
            mAdvances.resize(count);
        float* const advances = mAdvances.data(); // by element
        size_t at = static_cast<size_t>(cursor.mIndex);
        size_t run = at; // the first placed character not yet handed to the builder
        while (at + 1 < count)
        {
            uint32_t codePoint = elements[at].mCodePoint;
            const bool whitespace = codePoint == 32 || codePoint == 9;
            if (codePoint == 10 || codePoint == 13 || (whitespace && mbTrimLeading && !(mSum > 0.0f)))
                break;
            float width = 0.0f;
            size_t end = at;
            for (;;)
            {
                const float advance = font != nullptr ? font->GetGlyph(codePoint).mXAdvance * scale * kerning : 0.0f;
                advances[end] = advance;
                width += advance;
                if (++end == count)
                    break;
                const uint32_t next = elements[end].mCodePoint;
                if (CanBreakBetween(codePoint, next))
                    break;
                codePoint = next;
            }
            if (end == count)
                break;
            if (!mbWrap || width + mSum < mWidth)
                mSum += width; // whitespace that would be trimmed here already stopped the walk
            else if (width >= mWidth)
                break;
            else
            {
                mBuilder.AddText(elements + run, advances + run, at - run, span.mStyle);
                mBuilder.AddLineBreak();
                run = at;
                // Whitespace is a word of its own: trimmed, nothing of it is left.
                float skipped = 0.0f;
                if (mbTrimLeading && whitespace)
                {
                    skipped += advances[at];
                    run = end;
                }
                mSum = width - skipped;
            }
            at = end;
        }
        mBuilder.AddText(elements + run, advances + run, at - run, span.mStyle);
        cursor.mIndex = static_cast<int32_t>(at);
    }

    // Emits fragments [first, end), dropping leading whitespace when asked; answers the width
    // dropped.
    float EmitRange(const Word& word, size_t first, size_t end, bool skipLeadingWhitespace)
    {
        float skipped = 0.0f;
        if (skipLeadingWhitespace)
            while (first < end && word.mFragments[first].mbWhitespace)
                skipped += word.mFragments[first++].mAdvance;
        for (; first < end; ++first)
        {
            const Fragment& fragment = word.mFragments[first];
            if (fragment.mbText)
                mBuilder.AddCodePoint(fragment.mCodePoint, *fragment.mpStyle);
            else
                fragment.mpElement->AddToBuilder(mBuilder, *fragment.mpStyle);
        }
        return skipped;
    }

    // A word longer than a whole line: as many fragments per line as fit. A fragment that alone
    // is at least the width is never shown.
    void Split(const Word& word)
    {
        const size_t count = word.mFragments.size();
        size_t q = 0;
        while (q < count)
        {
            float total = 0.0f;
            size_t r = q;
            bool alone = false;
            for (; r < count; ++r)
            {
                const float advance = word.mFragments[r].mAdvance;
                if (total + mSum + advance >= mWidth)
                {
                    alone = advance >= mWidth;
                    break;
                }
                total += advance;
            }
            if (r == q)
            {
                if (alone)
                    ++r;
            }
            else
            {
                const float skipped = EmitRange(word, q, r, mbTrimLeading && !(mSum > 0.0f));
                mSum += total - skipped;
            }
            if (r >= count)
                break;
            mBuilder.SetStyle(*word.mFragments[r].mpStyle);
            mBuilder.AddLineBreak();
            mSum = 0.0f;
            q = r;
        }
    }

    bool mbTrimLeading;
    bool mbWrap;
    float mWidth;
    float mSum = 0.0f;
    std::vector<float> mAdvances; // PlaceSpanWords' of the span's characters
    InlineBoxBuilder mBuilder;
};

// One line from the box at start: up to and including the next line break (kept only when it is
// the line's only box). False at the end of the boxes.
bool BreakLine(const std::vector<Ptr<IInlineBox>>& boxes, size_t start, bool trimTrailing, float leading,
               bool leadingFix, Text2Line& line, size_t& consumed)
{
    if (start >= boxes.size())
        return false;
    line.mBoxes.clear();
    consumed = 0;
    float width = 0.0f;
    for (size_t i = start; i < boxes.size(); ++i)
    {
        const Ptr<IInlineBox>& box = boxes[i];
        ++consumed;
        width += box->GetWidth();
        if (box->IsLineBreak())
        {
            if (line.mBoxes.empty())
                line.mBoxes.push_back(box);
            break;
        }
        line.mBoxes.push_back(box);
    }
    if (trimTrailing && !line.mBoxes.empty())
        width -= line.mBoxes.back()->TrimTrailingSpace();

    // The shared baseline: the box that reaches least below its own (images take no part).
    float reference = 0.0f;
    bool haveReference = false;
    double smallest = 0.0;
    for (const Ptr<IInlineBox>& box : line.mBoxes)
    {
        const float descent = box->GetDescent();
        if (!(descent >= 0.0f))
            continue;
        const double truncated = std::trunc(static_cast<double>(descent));
        if (!haveReference || truncated < smallest)
        {
            haveReference = true;
            smallest = truncated;
            reference = descent;
        }
    }

    float top = 0.0f;
    float bottom = 0.0f;
    int32_t chars = 0;
    for (const Ptr<IInlineBox>& box : line.mBoxes)
    {
        top = std::max(top, box->GetTop(reference));
        bottom = std::min(bottom, box->GetBottom(reference));
        chars += box->GetCharCount();
    }
    line.mWidth = width;
    line.mHeight = leadingFix ? top - bottom : (top - bottom) * leading;
    line.mDepth = std::fabs(bottom);
    line.mLineDescent = reference;
    line.mCharCount = chars;
    return true;
}

// The lines are the rebuild's own: each is moved into its page.
bool BreakPage(std::vector<Text2Line>& lines, size_t start, int32_t maxLines, float leading, bool leadingFix,
               Text2Page& page, size_t& consumed)
{
    page.mLines.clear();
    consumed = 0;
    float height = 0.0f;
    float offset = 0.0f;
    int32_t chars = 0;
    for (size_t i = start; i < lines.size(); ++i)
    {
        page.mLines.push_back(std::move(lines[i]));
        const Text2Line& line = page.mLines.back();
        if (leadingFix)
            height = std::max(height, offset + line.mHeight);
        else
            height += line.mHeight * leading;
        offset += line.mHeight * leading;
        chars += line.mCharCount;
        ++consumed;
        if (maxLines > 0 && static_cast<int32_t>(consumed) >= maxLines)
            break;
    }
    if (consumed == 0)
        return false;
    page.mHeight = height;
    page.mCharCount = chars;
    return true;
}

// Hard lines in the opposite order: "A\nB\nC" becomes "C\nB\nA".
String ReverseHardLines(const String& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    std::vector<std::pair<const char*, const char*>> lines;
    const char* from = begin;
    for (const char* p = begin; p != end; ++p)
        if (*p == '\n')
        {
            lines.emplace_back(from, p);
            from = p + 1;
        }
    lines.emplace_back(from, end);
    String out;
    for (size_t i = lines.size(); i-- > 0;)
    {
        out.append(lines[i].first, static_cast<size_t>(lines[i].second - lines[i].first));
        if (i > 0)
            out.append("\n", 1);
    }
    return out;
}

template <class T>
void Store(T& field, const T& value, bool& valid)
{
    if (!(field == value))
    {
        field = value;
        valid = false;
    }
}

} // namespace

void Text2Layout::SetLeading(float leading)
{
    Store(mLeading, leading, mbValid);
}

void Text2Layout::SetWidth(float width)
{
    Store(mWidth, width, mbValid);
}

void Text2Layout::SetMaxLines(int32_t maxLines)
{
    Store(mMaxLines, maxLines, mbValid);
}

void Text2Layout::SetAlignment(int32_t alignment)
{
    Store(mAlignment, alignment, mbValid);
}

void Text2Layout::SetKerning(float kerning)
{
    Store(mKerning, kerning, mbValid);
}

void Text2Layout::SetSkew(float skew)
{
    Store(mSkew, skew, mbValid);
}

void Text2Layout::SetColor(const Color& color)
{
    Store(mColor, color, mbValid);
}

void Text2Layout::SetImageColor(const Color& color)
{
    Store(mImageColor, color, mbValid);
}

void Text2Layout::SetShadowColor(const Color& color)
{
    Store(mShadowColor, color, mbValid);
}

void Text2Layout::SetShadowHeight(float height)
{
    Store(mShadowHeight, height, mbValid);
}

void Text2Layout::SetGlyphScale(float scale)
{
    Store(mGlyphScale, scale, mbValid);
}

void Text2Layout::SetImageScale(float scale)
{
    Store(mImageScale, scale, mbValid);
}

void Text2Layout::SetText(const String& text)
{
    Store(mText, text, mbValid);
}

void Text2Layout::SetRightToLeft(bool rightToLeft)
{
    Store(mbRightToLeft, rightToLeft, mbValid);
}

bool Text2Layout::SetFont(const Handle<Font>& font)
{
    if (mhFont.GetHandleObjectInfo() == font.GetHandleObjectInfo())
        return false;
    mhFont = font;
    mbValid = false;
    return true;
}

bool Text2Layout::SetDialog(const Handle<Dlg>& dialog)
{
    if (mhDialog.GetHandleObjectInfo() == dialog.GetHandleObjectInfo())
        return false;
    mhDialog = dialog;
    mbValid = false;
    mbDialogTextStale = true;
    return true;
}

bool Text2Layout::SetDialogNodeName(const String& name)
{
    if (mDialogNodeName == name)
        return false;
    mDialogNodeName = name;
    mbValid = false;
    mbDialogTextStale = true;
    return true;
}

void Text2Layout::Rebuild()
{
    // A dialog line still waiting for its dialog to load is looked for again at every query.
    if (mbValid && !mbDialogTextStale)
        return;
    const bool leadingFix = RenderPrefs::GetTextLeadingFix();
    mPages.clear();
    mPageStarts.Truncate(0);
    mTotalChars = 0;
    if (mhFont.IsNull() || mhFont.GetObject() == nullptr)
    {
        mbValid = true;
        return;
    }

    TextStyle base;
    base.mhFont = mhFont;
    base.mColor = mColor;
    base.mImageColor = mImageColor;
    base.mShadowColor = mShadowColor;
    base.mKerning = mKerning;
    base.mLeading = mLeading;
    base.mSkew = mSkew;
    base.mShadowHeight = mShadowHeight;
    base.mGlyphScale = mGlyphScale;
    base.mImageScale = mImageScale;

    String text = GetDisplayText();
    if (mbRightToLeft && text.find('\n') != String::npos)
        text = ReverseHardLines(text);

    ElementSpanList spans;
    ParseMarkup(text, base, spans);
    if (spans.empty())
    {
        mbValid = true;
        return;
    }
    if (mbRightToLeft)
    {
        std::reverse(spans.begin(), spans.end());
        for (Ptr<IElementSpan>& span : spans)
            span->Reverse();
    }

    const bool trimLeading = mAlignment >= eAlign_Left && mAlignment <= eAlign_Right;
    const bool trimTrailing = mAlignment == eAlign_Centre || mAlignment == eAlign_Right;
    std::vector<Ptr<IInlineBox>> boxes;
    {
        ElementCursor cursor(spans);
        Wrapper(trimLeading, mWidth > 0.0f, mWidth, boxes).Run(cursor);
    }

    std::vector<Text2Line> lines;
    size_t start = 0;
    size_t consumed = 0;
    Text2Line line;
    while (BreakLine(boxes, start, trimTrailing, mLeading, leadingFix, line, consumed))
    {
        if (mbRightToLeft)
        {
            if (line.mBoxes.size() >= 2)
                std::reverse(line.mBoxes.begin(), line.mBoxes.end());
            for (Ptr<IInlineBox>& box : line.mBoxes)
                box->Reverse();
        }
        lines.push_back(std::move(line));
        line = Text2Line();
        start += consumed;
    }

    start = 0;
    Text2Page page;
    while (BreakPage(lines, start, mMaxLines, mLeading, leadingFix, page, consumed))
    {
        mTotalChars += page.mCharCount;
        mPages.push_back(std::move(page));
        page = Text2Page();
        start += consumed;
    }

    int running = 0;
    for (const Text2Page& laid : mPages)
    {
        mPageStarts.Push(running);
        running += laid.mCharCount;
    }
    if (!mPages.empty())
        mPageStarts.Push(running);
    mbValid = true;
}

int32_t Text2Layout::GetNumPages()
{
    Rebuild();
    return static_cast<int32_t>(mPages.size());
}

const Text2Page* Text2Layout::GetPage(int32_t index)
{
    Rebuild();
    if (index < 0 || static_cast<size_t>(index) >= mPages.size())
        return nullptr;
    return &mPages[static_cast<size_t>(index)];
}

int32_t Text2Layout::GetNumLines()
{
    Rebuild();
    size_t lines = 0;
    for (const Text2Page& page : mPages)
        lines += page.mLines.size();
    return static_cast<int32_t>(lines);
}

void Text2Layout::GetLines(DCArray<String>& out)
{
    Rebuild();
    for (const Text2Page& page : mPages)
        for (const Text2Line& line : page.mLines)
        {
            String text;
            for (const Ptr<IInlineBox>& box : line.mBoxes)
                text += box->GetText();
            out.Push(text);
        }
}

TextSwapState Text2Layout::SwapInText(const String& text)
{
    TextSwapState state{mhDialog, mText};
    SetDialog(Handle<Dlg>());
    SetText(text);
    return state;
}

void Text2Layout::RestoreSwappedText(const TextSwapState& state)
{
    SetDialog(state.mhDialog);
    SetText(state.mText);
}

int32_t Text2Layout::GetNumLines(const String& text)
{
    const TextSwapState state = SwapInText(text);
    const int32_t lines = GetNumLines();
    RestoreSwappedText(state);
    return lines;
}

void Text2Layout::GetLines(const String& text, DCArray<String>& out)
{
    const TextSwapState state = SwapInText(text);
    GetLines(out);
    RestoreSwappedText(state);
}

void Text2Layout::GetRevealRange(int32_t page, float fraction, float speed, int32_t& outFirst, int32_t& outLast)
{
    outFirst = 0;
    outLast = 0;
    const Text2Page* laid = GetPage(page);
    if (laid == nullptr)
        return;
    const int32_t start = mPageStarts[page];
    const int32_t end = mPageStarts[page + 1];
    int32_t shown = laid->mCharCount;
    if (fraction < 1.0f)
    {
        // A page without characters (or a text without any) shows none: its share of the text
        // is empty, and the quotient would be no number.
        shown = 0;
        if (laid->mCharCount > 0 && mTotalChars > 0)
        {
            const float total = static_cast<float>(mTotalChars);
            const float first = static_cast<float>(start) / total;
            const float last = static_cast<float>(end) / total;
            const float count = (fraction - first) / (last - first) * speed * static_cast<float>(laid->mCharCount);
            if (count >= static_cast<float>(laid->mCharCount))
                shown = laid->mCharCount;
            else if (count > 0.0f)
                shown = static_cast<int32_t>(count);
        }
    }
    outFirst = start;
    // Right-to-left text is never revealed gradually: its characters are stored in reverse.
    outLast = mbRightToLeft ? end : start + shown;
}

int32_t Text2Layout::GetPageAtFraction(float fraction)
{
    Rebuild();
    const int32_t entries = mPageStarts.GetSize();
    if (entries == 0)
        return -2;
    // Without characters every page starts at the same point: the first is shown.
    if (mTotalChars <= 0)
        return 0;
    int32_t counted = 0;
    while (counted < entries &&
           !(static_cast<float>(mPageStarts[counted]) / static_cast<float>(mTotalChars) > fraction))
        ++counted;
    return std::clamp(counted - 1, 0, entries - 2);
}

float Text2Layout::GetPageStartFraction(int32_t page)
{
    Rebuild();
    if (page >= mPageStarts.GetSize() - 1)
        return 1.0f;
    if (page < 0 || mTotalChars <= 0)
        return 0.0f;
    return static_cast<float>(mPageStarts[page]) / static_cast<float>(mTotalChars);
}
