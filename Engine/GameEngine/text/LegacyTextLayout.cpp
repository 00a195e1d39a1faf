#include "text/LegacyTextLayout.h"

#include "text/LegacyTextWalk.h"
#include "text/TextLineBreaks.h"

#include "core/text/String.h"
#include "playback/PlaybackController.h"

#include <algorithm>
#include <cmath>

using LegacyTextDetail::Walk;

namespace
{
int32_t gTextRefreshFrame = -1;
bool gRenderEmptyCharacters = false;

} // namespace

int32_t GetTextRefreshFrame()
{
    return gTextRefreshFrame;
}

void SetTextRefreshFrame(int32_t frame)
{
    gTextRefreshFrame = frame;
}

bool GetRenderEmptyCharacters()
{
    return gRenderEmptyCharacters;
}

void SetRenderEmptyCharacters(bool on)
{
    gRenderEmptyCharacters = on;
}

uint32_t UTF8DecodeChecked(const char*& p, const char* end, int32_t* pError)
{
    int32_t error = 0;
    uint32_t value = 0;
    const auto fail = [&](int32_t code) {
        error = code;
        ++p;
        return 0u;
    };
    if (p >= end)
    {
        if (pError != nullptr)
            *pError = 1;
        return 0;
    }
    const auto lead = static_cast<unsigned char>(*p);
    int32_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (length == 0)
        value = fail(2);
    else if (length == 1)
    {
        value = lead;
        ++p;
    }
    else
    {
        value = lead & (0x7Fu >> length);
        int32_t i = 1;
        for (; i < length; ++i)
        {
            if (p + i >= end)
            {
                error = 1;
                break;
            }
            const auto next = static_cast<unsigned char>(p[i]);
            if ((next & 0xC0) != 0x80)
            {
                error = 3;
                break;
            }
            value = value << 6 | (next & 0x3Fu);
        }
        if (error == 0 && (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            error = 5;
        else if (error == 0 &&
                 ((length == 2 && value < 0x80) || (length == 3 && value < 0x800) || (length == 4 && value < 0x10000)))
            error = 4;
        if (error != 0)
            value = fail(error);
        else
            p += length;
    }
    if (pError != nullptr)
        *pError = error;
    return value;
}

bool IsLegacyTextWhitespace(uint32_t c)
{
    return c == 9 || c == 10 || c == 13 || c == 32;
}

bool IsLegacyTextNewline(uint32_t c)
{
    return c == 10 || c == 13;
}

bool LegacyCanBreakBetween(uint32_t a, uint32_t b)
{
    if (IsLegacyTextWhitespace(b))
        return true;
    if (a <= 255 && b <= 255)
        return false;
    if (MayNotBeginLine(b))
        return false;
    return !MayNotEndLine(a);
}

int32_t LegacyTextLayout::GetCharCount(const Font& font, std::string_view text) const
{
    if (!font.mbUnicode)
        return static_cast<int32_t>(text.size());
    const Walk walk(*this, font, text);
    int32_t count = 0;
    for (const char* p = walk.Begin(); p < walk.End(); ++count)
        walk.Step(p);
    return count;
}

float LegacyTextLayout::GetAdvance(const Font& font, uint32_t c) const
{
    return font.GetGlyph(c).mXAdvance * mKerning;
}

float LegacyTextLayout::GetWrapWidth(const Font& font) const
{
    return mWrapWidth / font.mFontScale;
}

float LegacyTextLayout::MeasureWordWidth(const Font& font, std::string_view text, size_t pos) const
{
    Walk walk(*this, font, text);
    return walk.WordWidth(walk.Begin() + std::min(pos, text.size()));
}

float LegacyTextLayout::MeasureLineWidth(const Font& font, std::string_view text, size_t pos) const
{
    Walk walk(*this, font, text);
    return walk.LineWidth(walk.Begin() + std::min(pos, text.size()));
}

float LegacyTextLayout::GetLineStartX(const Font& font, std::string_view text, size_t pos) const
{
    Walk walk(*this, font, text);
    return walk.LineStartX(walk.Begin() + std::min(pos, text.size()));
}

float LegacyTextLayout::MeasureBlockOffset(const Font& font, std::string_view text) const
{
    Walk walk(*this, font, text);
    return walk.BlockOffset();
}

float LegacyTextLayout::GetFirstLineY(const Font& font, std::string_view text) const
{
    if ((mFlags & LegacyTextFlags::kTop) != 0)
        return -font.mHeight;
    if ((mFlags & LegacyTextFlags::kBottom) != 0)
        return MeasureBlockOffset(font, text) + font.mHeight;
    return MeasureBlockOffset(font, text) * 0.5f;
}

void LegacyTextLayout::BuildPageTable(const Font& font, std::string_view text)
{
    Walk walk(*this, font, text);
    mPageStarts.clear();
    mPageStarts.push_back(0);
    int32_t lines = 0;
    int32_t consumed = 0;
    int32_t index = 0;
    float sum = 0.0f;
    const float wrap = walk.Wrap();
    const bool centred = (mFlags & LegacyTextFlags::kCentred) != 0;
    const char* p = walk.Begin();
    while (p < walk.End())
    {
        ++consumed;
        const uint32_t c = walk.Step(p);
        sum += walk.Advance(c);
        if (IsWrapping() && p < walk.End())
        {
            const uint32_t n = walk.Peek(p);
            if (Walk::CanBreak(c, n))
            {
                float w = walk.WordWidth(p);
                if (centred)
                    w *= 2.0f;
                if (w + sum > wrap || IsLegacyTextNewline(n))
                {
                    while (p < walk.End() && IsLegacyTextWhitespace(walk.Peek(p)))
                    {
                        walk.Step(p);
                        ++consumed;
                        ++index;
                    }
                    ++lines;
                    sum = 0.0f;
                    if (lines == mMaxLines)
                    {
                        mPageStarts.push_back(index + 1);
                        lines = 0;
                    }
                }
            }
        }
        ++index;
    }
    mPageStarts.push_back(consumed);
}

int32_t LegacyTextLayout::LayoutLines(const Font& font, std::string_view text, std::vector<String>* pLines) const
{
    Walk walk(*this, font, text);
    int32_t count = 1;
    float x = 0.0f;
    const char* lineStart = walk.Begin();
    const auto emit = [&](const char* lineEnd) {
        if (pLines != nullptr)
            pLines->emplace_back(lineStart, static_cast<size_t>(lineEnd - lineStart));
    };
    const float wrap = walk.Wrap();
    const bool centred = (mFlags & LegacyTextFlags::kCentred) != 0;
    const bool rightOnly = (mFlags & LegacyTextFlags::kRight) != 0 && !centred;
    const char* p = walk.Begin();
    // The current line is the bytes from lineStart to lineEnd; skipped spaces belong to no line.
    const char* lineEnd = p;
    const bool wrapping = IsWrapping();
    const bool renderEmpty = gRenderEmptyCharacters;
    const float tab = walk.Glyph(32).mWidth * 2.0f;
    while (p < walk.End())
    {
        const uint32_t c = walk.Step(p);
        lineEnd = p;
        const bool canBreak = wrapping && p < walk.End() && Walk::CanBreak(c, walk.Peek(p));
        if (canBreak)
        {
            const float xTest = centred ? x * 2.0f : x;
            const float wrapTest = rightOnly ? 0.0f : wrap;
            if (walk.WordWidth(p) + xTest > wrapTest)
            {
                while (p < walk.End() && *p == ' ')
                    ++p;
                if (p >= walk.End() || count == mMaxLines - 1)
                    break;
                ++count;
                emit(lineEnd);
                lineStart = p;
                lineEnd = p;
                x = walk.LineStartX(p);
                continue;
            }
        }
        else if (wrapping && x > wrap)
        {
            if (count == mMaxLines - 1)
                break;
            ++count;
            emit(lineEnd);
            lineStart = p;
            lineEnd = p;
            const char* after = p;
            walk.Step(after);
            x = walk.LineStartX(after);
        }
        if (IsLegacyTextNewline(c))
        {
            ++count;
            emit(lineEnd);
            lineStart = p;
            lineEnd = p;
            const char* after = p;
            walk.Step(after);
            x = walk.LineStartX(after);
        }
        else if (c == 9)
            x += tab;
        else
        {
            const Font::GlyphInfo& glyph = walk.Glyph(c);
            if (glyph.mWidth > 0.0f || renderEmpty)
                x += glyph.mXAdvance * mKerning;
        }
    }
    emit(lineEnd);
    return count;
}

float LegacyTextLayout::GetRevealFraction() const
{
    float f = 1.0f;
    if (mPercentToDisplay < 1.0f)
        f = mPercentToDisplay + 0.000001f;
    else
    {
        if (mpController == nullptr || !(mpController->mLength > 0.75f))
            return 1.0f;
        // The time in force: a line's controller follows its chore's time, its own stays 0.
        f = mpController->mEffectiveTime / (mpController->mLength - 0.75f);
    }
    if (!(f >= 0.0f))
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

int32_t LegacyTextLayout::GetPageAtControllerTime(const Font& font, std::string_view text)
{
    if (mpController == nullptr)
        return 0;
    if (mPageStarts.empty())
        BuildPageTable(font, text);
    const int32_t n = GetCharCount(font, text);
    // An empty text has no fraction of itself reached: its only page is 0.
    if (n <= 0)
        return 0;
    const float f = GetRevealFraction();
    const auto size = static_cast<int32_t>(mPageStarts.size());
    int32_t i = 0;
    while (i < size && !(static_cast<float>(mPageStarts[i]) / static_cast<float>(n) > f))
        ++i;
    return std::max(0, std::min(i - 1, size - 2));
}

int32_t LegacyTextLayout::GetVisibleGlyphCount(const Font& font, std::string_view text, int32_t texturePage) const
{
    const auto size = static_cast<int32_t>(mPageStarts.size());
    if (mCurPage < 0 || mCurPage + 1 >= size)
        return 0;
    const int32_t start = mPageStarts[mCurPage];
    const int32_t end = mPageStarts[mCurPage + 1];
    int32_t count = end - start;
    const int32_t n = GetCharCount(font, text);
    // An empty text or page reveals nothing: its share of the reveal is no number.
    if (n <= 0 || count <= 0)
        return 0;
    const float f = GetRevealFraction();
    if (f < 1.0f)
    {
        const float fn = static_cast<float>(n);
        const float local = (f - static_cast<float>(start) / fn) /
                            (static_cast<float>(end) / fn - static_cast<float>(start) / fn) * mPlaybackSpeed *
                            static_cast<float>(count);
        // Truncated as an integer would be, but only once it is known to fit one.
        if (!(local >= 0.0f))
            count = local > -1.0f ? 0 : -1;
        else if (local < static_cast<float>(count))
            count = static_cast<int32_t>(local);
    }
    count = std::min(count, static_cast<int32_t>(mGlyphPages.size()));
    int32_t visible = 0;
    for (int32_t i = 0; i < count; ++i)
        visible += mGlyphPages[i] == texturePage;
    return visible;
}

bool LegacyTextLayout::AdvancePage(const Font& font, std::string_view text)
{
    if (mpController == nullptr)
        return false;
    if (mPageStarts.empty() || mbLayoutDirty)
        BuildPageTable(font, text);
    const int32_t n = GetCharCount(font, text);
    float e = 1.0f;
    const auto size = static_cast<int32_t>(mPageStarts.size());
    // An empty text's page ends where the controller ends.
    if (n > 0 && mCurPage >= 0 && mCurPage < size - 1)
        e = static_cast<float>(mPageStarts[mCurPage + 1]) / static_cast<float>(n);
    const float d = mpController->mLength * e - mpController->mEffectiveTime;
    PlaybackController* root = mpController->GetRoot();
    if (root == nullptr)
        root = mpController;
    root->SetTime(std::min(root->mTime + d, root->mLength));
    root->mFlags.Set(PlaybackController::eController_TimeJumped);
    mpController->mFlags.Set(PlaybackController::eController_PageAdvanced);
    return true;
}

int32_t LegacyTextLayout::GetNumPages(const Font& font, std::string_view text)
{
    if (mPageStarts.empty() || mbLayoutDirty)
        BuildPageTable(font, text);
    return static_cast<int32_t>(mPageStarts.size()) - 1;
}
