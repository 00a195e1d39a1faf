#include "text/InlineBox.h"

#include "render/StaticRenderResources.h"
#include "text/MarkupElements.h"
#include "text/TextQuadBatch.h"

#include <algorithm>
#include <utility>

namespace
{

bool IsSpaceOrTab(uint32_t codePoint)
{
    return codePoint == 32 || codePoint == 9;
}

// A style without a loadable font measures nothing: every metric is 0.
float FontHeight(const Font* font)
{
    return font != nullptr ? font->mHeight : 0.0f;
}

float FontDescent(const Font* font)
{
    return font != nullptr ? font->mHeight - font->mBase : 0.0f;
}

float Advance(const Font* font, uint32_t codePoint, const TextStyle& style)
{
    return font != nullptr ? font->GetGlyph(codePoint).mXAdvance * style.mKerning * style.mGlyphScale : 0.0f;
}

// How far a line descent smaller than the box's own lifts the box: the part of its descent below
// the line's reference line.
float Drop(float descent, float lineDescent)
{
    return lineDescent < descent ? descent - lineDescent : 0.0f;
}

} // namespace

TextInlineBox::TextInlineBox(std::vector<uint32_t> codePoints, const TextStyle& style)
    : IInlineBox(style), mCodePoints(std::move(codePoints))
{
    const Font* font = GetStyleFont(mStyle);
    for (uint32_t codePoint : mCodePoints)
        mWidth += Advance(font, codePoint, mStyle);
    mHeight = FontHeight(font) * mStyle.mGlyphScale;
}

TextInlineBox::TextInlineBox(std::vector<uint32_t> codePoints, const TextStyle& style, float width)
    : IInlineBox(style), mCodePoints(std::move(codePoints)), mWidth(width)
{
    mHeight = FontHeight(GetStyleFont(mStyle)) * mStyle.mGlyphScale;
}

float TextInlineBox::TrimTrailingSpace()
{
    if (mCodePoints.empty())
        return 0.0f;
    const Font* font = GetStyleFont(mStyle);
    float removed = 0.0f;
    while (!mCodePoints.empty() && IsSpaceOrTab(mCodePoints.back()))
    {
        removed += Advance(font, mCodePoints.back(), mStyle);
        mCodePoints.pop_back();
    }
    mWidth -= removed;
    return removed;
}

float TextInlineBox::GetDescent() const
{
    return FontDescent(GetStyleFont(mStyle)) * mStyle.mGlyphScale;
}

float TextInlineBox::GetTop(float lineDescent) const
{
    return mHeight - Drop(GetDescent(), lineDescent);
}

float TextInlineBox::GetBottom(float lineDescent) const
{
    const float descent = GetDescent();
    return lineDescent < descent ? lineDescent - descent : 0.0f;
}

void TextInlineBox::Emit(float x, float y, float lineDescent, int32_t firstIndex, TextQuadBatchPair& batches) const
{
    Font* font = GetStyleFont(mStyle);
    if (font == nullptr)
        return;
    const float bottom = y - Drop(GetDescent(), lineDescent);
    float pen = x;
    int32_t index = firstIndex;
    for (uint32_t codePoint : mCodePoints)
    {
        const int32_t at = index++;
        const Font::GlyphInfo& glyph = font->GetGlyph(codePoint);
        if (!(glyph.mWidth > 0.0f))
            continue;
        if (!IsSpaceOrTab(codePoint))
        {
            // A glyph naming a page the font lacks draws with the fallback texture rather than
            // reading past the page array.
            QXTexture* page = font->GetTexturePage(glyph.mTexturePage);
            if (page == nullptr)
                page = GetFallbackTexture();
            batches.AddGlyph(at, page, glyph, mStyle.mhFont, pen, bottom, mStyle.mSkew, mStyle.mColor,
                             mStyle.mShadowHeight, mStyle.mShadowColor, mStyle.mGlyphScale);
        }
        pen += glyph.mXAdvance * mStyle.mGlyphScale * mStyle.mKerning;
    }
}

String TextInlineBox::GetText() const
{
    String text;
    for (uint32_t codePoint : mCodePoints)
        AppendUTF8(text, codePoint);
    return text;
}

void TextInlineBox::Reverse()
{
    std::reverse(mCodePoints.begin(), mCodePoints.end());
}

ImageInlineBox::ImageInlineBox(const Handle<QXTexture>& texture, float offset, const TextStyle& style)
    : IInlineBox(style), mhTexture(texture), mOffset(offset * style.mImageScale)
{
    const QXTexture* object = mhTexture.GetObject();
    if (object != nullptr)
    {
        mWidth = static_cast<float>(object->mWidth) * mStyle.mImageScale;
        mHeight = static_cast<float>(object->mHeight) * mStyle.mImageScale;
    }
}

void ImageInlineBox::Emit(float x, float y, float lineDescent, int32_t firstIndex, TextQuadBatchPair& batches) const
{
    batches.AddImage(firstIndex, mhTexture.GetObject(), x, y + lineDescent + mOffset, mStyle.mImageColor,
                     mStyle.mShadowHeight, mStyle.mShadowColor, mStyle.mImageScale);
}

LineBreakInlineBox::LineBreakInlineBox(const TextStyle& style) : IInlineBox(style)
{
    mHeight = FontHeight(GetStyleFont(mStyle)) * mStyle.mGlyphScale;
}

float LineBreakInlineBox::GetDescent() const
{
    return FontDescent(GetStyleFont(mStyle)) * mStyle.mGlyphScale;
}

float LineBreakInlineBox::GetTop(float lineDescent) const
{
    return mHeight - Drop(GetDescent(), lineDescent);
}

float LineBreakInlineBox::GetBottom(float lineDescent) const
{
    const float descent = GetDescent();
    return lineDescent < descent ? lineDescent - descent : 0.0f;
}

void InlineBoxBuilder::FlushText()
{
    if (mPending.empty())
        return;
    // The next line's characters are about as many: one allocation rather than a series of growths.
    const size_t count = mPending.size();
    if (mbPendingMeasured)
        mBoxes.push_back(Ptr<IInlineBox>(new TextInlineBox(std::move(mPending), *mpPendingStyle, mPendingWidth)));
    else
        mBoxes.push_back(Ptr<IInlineBox>(new TextInlineBox(std::move(mPending), *mpPendingStyle)));
    mPending.clear();
    mPending.reserve(count);
    mPendingWidth = 0.0f;
    mbPendingMeasured = true;
}

void InlineBoxBuilder::SetStyle(const TextStyle& style)
{
    // Characters of one span come with the span's own style: no comparison of its fields.
    if (mpPendingStyle == &style)
        return;
    if (mpPendingStyle == nullptr || !(*mpPendingStyle == style))
    {
        FlushText();
        mpPendingStyle = &style;
    }
}

void InlineBoxBuilder::AddLineBreak()
{
    FlushText();
    if (mpPendingStyle != nullptr)
        mBoxes.push_back(Ptr<IInlineBox>(new LineBreakInlineBox(*mpPendingStyle)));
}

void InlineBoxBuilder::AddCodePoint(uint32_t codePoint, const TextStyle& style)
{
    SetStyle(style);
    mPending.push_back(codePoint);
    mbPendingMeasured = false;
}

void InlineBoxBuilder::AddText(const TextElement* elements, const float* advances, size_t count, const TextStyle& style)
{
    if (count == 0)
        return;
    SetStyle(style);
    const size_t at = mPending.size();
    mPending.resize(at + count);
    uint32_t* out = mPending.data() + at;
    for (size_t i = 0; i < count; ++i)
        out[i] = elements[i].mCodePoint;
    // The box multiplies by the kerning first: a factor of 1 makes the order irrelevant.
    if (mbPendingMeasured && (style.mKerning == 1.0f || style.mGlyphScale == 1.0f))
        for (size_t i = 0; i < count; ++i)
            mPendingWidth += advances[i];
    else
        mbPendingMeasured = false;
}

void InlineBoxBuilder::AddImage(const Handle<QXTexture>& texture, float offset, const TextStyle& style)
{
    FlushText();
    if (mpPendingStyle == nullptr || !(*mpPendingStyle == style))
        mpPendingStyle = &style;
    mBoxes.push_back(Ptr<IInlineBox>(new ImageInlineBox(texture, offset, *mpPendingStyle)));
}

void AppendUTF8(String& out, uint32_t c)
{
    char bytes[4];
    int count = 0;
    if (c <= 0x7F)
        bytes[count++] = static_cast<char>(c);
    else if (c <= 0x7FF)
    {
        bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c <= 0xFFFF)
    {
        bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        bytes[count++] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.append(bytes, static_cast<size_t>(count));
}
