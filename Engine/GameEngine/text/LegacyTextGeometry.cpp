// The legacy text object's geometry: the current page's glyph quads, one pass per texture page so
// that each page's quads are contiguous, the background frame and the bounds; and the plan of the
// glyph draws that reveal a prefix of each texture page's quads.

#include "text/LegacyTextGeometry.h"
#include "text/LegacyText.h"

#include "text/LegacyTextWalk.h"

#include <algorithm>
#include <iterator>

using LegacyTextDetail::Walk;
using namespace LegacyTextFlags;

namespace
{
void WriteQuad(RenderObject_Text::GlyphVertex* quad, const Font& font, const Font::GlyphInfo& g, float x, float y,
               float skew)
{
    const float top = y + font.mHeight;
    const float bottom = top - g.mHeight - g.mYOffset;
    const float upper = top - g.mYOffset;
    quad[0] = {x + skew + g.mXOffset, upper, 0.0f, g.mGlyph.left, g.mGlyph.top};
    quad[1] = {x - skew + g.mXOffset, bottom, 0.0f, g.mGlyph.left, g.mGlyph.bottom};
    quad[2] = {x + g.mWidth - skew + g.mXOffset, bottom, 0.0f, g.mGlyph.right, g.mGlyph.bottom};
    quad[3] = {x + g.mWidth + skew + g.mXOffset, upper, 0.0f, g.mGlyph.right, g.mGlyph.top};
}
} // namespace

void WriteLegacyTextFrame(RenderObject_Text::FrameVertex (&out)[12], float l, float r, float b, float t, float ex,
                          float ey)
{
    const RenderObject_Text::FrameVertex frame[12] = {
        {l - ex, t}, {l - ex, b}, {l, t + ey}, {l, t},      {l, b},      {l, b - ey},
        {r, t + ey}, {r, t},      {r, b},      {r, b - ey}, {r + ex, t}, {r + ex, b},
    };
    std::copy(std::begin(frame), std::end(frame), std::begin(out));
}

std::vector<LegacyGlyphDraw> PlanLegacyGlyphDraws(const int32_t (&pageIndexEnds)[4], const int32_t (&visible)[4])
{
    std::vector<LegacyGlyphDraw> draws;
    int32_t previous = 0;
    for (int32_t page = 0; page < 4; ++page)
    {
        const int32_t end = pageIndexEnds[page];
        if (end > previous)
        {
            // A page longer than one draw's 16-bit vertex range is drawn in slices.
            const int32_t available = (end - previous) / 6;
            int32_t remaining = std::min(visible[page], available);
            int32_t first = previous / 6;
            while (remaining > 0)
            {
                const int32_t quads = std::min(remaining, kLegacyTextMostQuadsPerDraw);
                draws.push_back(LegacyGlyphDraw{page, first, quads});
                first += quads;
                remaining -= quads;
            }
        }
        previous = std::max(previous, end);
    }
    return draws;
}

bool RenderObject_Text::NeedsBuild(const String& text)
{
    if (mLayout.mbLayoutDirty || mLayoutFrame < GetTextRefreshFrame())
        return true;
    const Font* font = GetFont();
    return font != nullptr &&
           mLayout.GetPageAtControllerTime(*font, std::string_view(text.c_str(), text.size())) != mLayout.mCurPage;
}

void RenderObject_Text::BuildGeometry(int32_t frame, const String& string)
{
    mLayout.mbLayoutDirty = false;
    mLayoutFrame = frame;
    mbVerticesPending = true;
    const Font* pFont = GetFont();
    if (pFont == nullptr)
        return;
    const Font& font = *pFont;
    const std::string_view text(string.c_str(), string.size());
    mLayout.BuildPageTable(font, text);
    mbHasFrame = false;
    const uint32_t flags = mLayout.mFlags;
    if (text.empty() && (flags & kBackground) == 0)
        return;
    mLayout.mCurPage = mLayout.GetPageAtControllerTime(font, text);
    mLayout.mGlyphPages.clear();
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    const bool centred = (flags & kCentred) != 0;
    const bool rightOnly = (flags & kRight) != 0 && !centred;
    Walk walk(mLayout, font, text);
    if (!text.empty())
    {
        const std::vector<int32_t>& table = mLayout.mPageStarts;
        const int32_t start = table[mLayout.mCurPage];
        const int32_t count = table[mLayout.mCurPage + 1] - start;
        mGlyphVertexCount = 4 * count;
        mGlyphVertices.assign(static_cast<size_t>(4 * count), GlyphVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        std::fill(std::begin(mPageIndexEnds), std::end(mPageIndexEnds), 0);
        mLayout.mGlyphPages.assign(static_cast<size_t>(count), -1);
        int32_t indices = 0;
        const float wrap = walk.Wrap();
        const float wrapTest = rightOnly ? 0.0f : wrap;
        const float step = mLayout.GetLineStep(font);
        const char* pageStart = walk.AtChar(start);
        const float firstY = mLayout.GetFirstLineY(font, text);
        // Only the first four texture pages have draws; glyphs of any other page get no quad.
        const int32_t pages = std::min(font.mTexturePages.GetSize(), kMaxTexturePages);
        for (int32_t k = 0; k < pages; ++k)
        {
            const char* p = pageStart;
            float x = walk.LineStartX(p);
            float y = firstY;
            int32_t line = 0;
            int32_t ci = 0;
            const auto endOfLine = [&]() {
                x = walk.LineStartX(p);
                y -= step;
            };
            while (p < walk.End() && ci < count)
            {
                const uint32_t c = walk.Step(p);
                if (IsLegacyTextNewline(c))
                {
                    endOfLine();
                    ++ci;
                    continue;
                }
                const Font::GlyphInfo& g = font.GetGlyph(c);
                if (g.mWidth > 0.0f || GetRenderEmptyCharacters())
                {
                    if (c != 32 && g.mTexturePage == k)
                    {
                        WriteQuad(&mGlyphVertices[static_cast<size_t>(indices / 6 * 4)], font, g, x, y, mSkew);
                        mLayout.mGlyphPages[static_cast<size_t>(ci)] = k;
                        indices += 6;
                    }
                    minX = std::min(minX, x);
                    x += walk.Advance(c);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y + g.mHeight);
                }
                if (walk.Wrapping())
                {
                    const float t = centred ? x * 2.0f : x;
                    const bool hasNext = p < walk.End();
                    const bool canBreak = hasNext && LegacyCanBreakBetween(c, walk.Peek(p));
                    bool ended = false;
                    if (canBreak)
                    {
                        float word = walk.WordWidth(p);
                        if (centred)
                            word *= 2.0f;
                        if (word + t > wrapTest)
                        {
                            while (p < walk.End() && ci + 1 < count && IsLegacyTextWhitespace(walk.Peek(p)))
                            {
                                walk.Step(p);
                                ++ci;
                            }
                            if (line == mLayout.mMaxLines - 1)
                                ended = true;
                            else
                            {
                                ++line;
                                endOfLine();
                            }
                        }
                    }
                    else if (t > wrapTest)
                    {
                        if (line == mLayout.mMaxLines - 1)
                            ended = true;
                        else
                        {
                            ++line;
                            while (p < walk.End() && IsLegacyTextWhitespace(walk.Peek(p)))
                            {
                                walk.Step(p);
                                ++ci;
                            }
                            endOfLine();
                        }
                    }
                    if (ended)
                        break;
                }
                ++ci;
            }
            mPageIndexEnds[k] = indices;
        }
        for (int32_t k = pages; k < kMaxTexturePages; ++k)
            mPageIndexEnds[k] = indices;
    }
    float ex = 0.0f;
    float ey = 0.0f;
    if ((flags & kBackground) != 0)
    {
        if (maxX - minX < mMinWidth)
        {
            if ((flags & kLeft) != 0)
                maxX = mMinWidth;
            else if (centred)
            {
                minX = -mMinWidth / 2.0f;
                maxX = mMinWidth / 2.0f;
            }
            else
                minX = maxX - mMinWidth;
        }
        if (maxY - minY < mMinHeight)
        {
            if ((flags & kTop) != 0)
                minY = maxY - mMinHeight;
            else if ((flags & kBottom) != 0)
                maxY = mMinHeight;
            else
            {
                const float grow = (mMinHeight - (maxY - minY)) / 2.0f;
                minY -= grow;
                maxY += grow;
            }
        }
        ex = mExtrudeX;
        ey = mExtrudeY;
        WriteLegacyTextFrame(mFrameVertices, minX, maxX, minY, maxY, ex, ey);
        mbHasFrame = true;
    }
    mBounds[0] = minX - ex;
    mBounds[1] = minY - ey;
    mBounds[2] = maxX + ex;
    mBounds[3] = maxY + ey;
}

Vector2 GetLegacyTextVirtualScreen(float viewWidth, float viewHeight, const Vector2& reference)
{
    return Vector2((viewWidth / viewHeight) / (reference.x / reference.y) * reference.x, reference.y);
}

void ConfineLegacyText(uint32_t flags, float lineWidth, float blockOffset, float& sx, float& sy)
{
    const float w = lineWidth * 0.001f;
    if ((flags & kLeft) != 0)
        sx = std::min(std::max(sx, 0.025f), 0.975f - w);
    else if ((flags & kCentred) != 0)
        sx = std::min(std::max(sx, w / 2.0f + 0.025f), 0.975f - w / 2.0f);
    else
        sx = std::min(std::max(sx, w + 0.025f), 0.975f);
    const float h = blockOffset * 0.001f * 0.5f;
    sy = std::min(std::max(sy, h + 0.025f), 0.975f - h);
}
