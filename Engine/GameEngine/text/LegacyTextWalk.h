#pragma once

// The legacy text layout's walk over one text with one font, shared by the layout and the geometry
// build (internal to the text layer's legacy text files).

#include "text/LegacyTextLayout.h"

#include <string_view>
#include <vector>

namespace LegacyTextDetail
{
// One walk over one text with one font: the stepping of either mode, and the word measure with its
// memory of the last space run (the run's end, and the sums of n space advances added one by one
// from 0, which are exactly what a measure from inside the run adds before it reaches the run's
// end).
class Walk
{
public:
    Walk(const LegacyTextLayout& layout, const Font& font, std::string_view text)
        : mLayout(layout), mFont(font), mpBegin(text.data()), mpEnd(text.data() + text.size()),
          mbUnicode(font.mbUnicode), mKerning(layout.mKerning)
    {
        // A long text looks its single-byte characters up many times over: once per walk is
        // cheaper. A short one would pay more for the table than it saves.
        if (text.size() >= kTableTextSize)
        {
            for (uint32_t c = 0; c < kTableSize; ++c)
            {
                mpTable[c] = &font.GetGlyph(c);
                mAdvances[c] = mpTable[c]->mXAdvance * mKerning;
            }
            mbTable = true;
        }
    }

    ~Walk() { mLayout.mWordMeasureSteps += mWordSteps; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    const char* Begin() const { return mpBegin; }
    const char* End() const { return mpEnd; }
    size_t Offset(const char* p) const { return static_cast<size_t>(p - mpBegin); }

    uint32_t Step(const char*& p) const
    {
        if (p >= mpEnd)
            return 0;
        const auto byte = static_cast<unsigned char>(*p);
        // Single bytes decode as themselves in both modes.
        if (!mbUnicode || byte < 0x80)
        {
            ++p;
            return byte;
        }
        return UTF8DecodeChecked(p, mpEnd);
    }
    uint32_t Peek(const char* p) const { return Step(p); }
    // The position of the index-th character (the end when the text is shorter).
    const char* AtChar(int32_t index) const
    {
        const char* p = mpBegin;
        for (int32_t i = 0; i < index && p < mpEnd; ++i)
            Step(p);
        return p;
    }

    const Font::GlyphInfo& Glyph(uint32_t c) const
    {
        return c < kTableSize && mbTable ? *mpTable[c] : mFont.GetGlyph(c);
    }
    float Advance(uint32_t c) const
    {
        return c < kTableSize && mbTable ? mAdvances[c] : mFont.GetGlyph(c).mXAdvance * mKerning;
    }
    // The break test with its common answers first: before whitespace, and never between two
    // characters up to 255.
    static bool CanBreak(uint32_t a, uint32_t b)
    {
        if (b == 32 || b == 9 || b == 10 || b == 13)
            return true;
        if (a <= 255 && b <= 255)
            return false;
        return LegacyCanBreakBetween(a, b);
    }
    float Wrap() const { return mLayout.GetWrapWidth(mFont); }
    bool Wrapping() const { return mLayout.IsWrapping(); }
    bool Has(uint32_t bits) const { return (mLayout.mFlags & bits) != 0; }

    float WordWidth(const char* p)
    {
        float sum = 0.0f;
        uint32_t previous = 0;
        bool seen = false;
        if (p < mpEnd && *p == ' ')
        {
            if (p + 1 >= mpEnd || p[1] != ' ')
            {
                // A lone space (the usual gap between words) sums to what the run's table would.
                sum = 0.0f + Space();
                ++p;
            }
            else
                sum = SpaceRunSum(p);
            previous = 32;
        }
        uint64_t steps = 0;
        while (p < mpEnd)
        {
            const char* next = p;
            const uint32_t c = Step(next);
            ++steps;
            if (c != 32)
                seen = true;
            if (seen && previous != 0 && CanBreak(previous, c))
                break;
            sum += Advance(c);
            previous = c;
            p = next;
            // Between two single-byte characters other than 0 the break test is the whitespace test
            // alone: run over them without the general decode and test.
            if (seen && c != 0 && c <= 255)
            {
                while (p < mpEnd)
                {
                    const auto byte = static_cast<unsigned char>(*p);
                    if (byte == 0 || (byte >= 0x80 && mbUnicode))
                        break;
                    ++steps;
                    if (byte == 32 || byte == 9 || byte == 10 || byte == 13)
                    {
                        mWordSteps += steps;
                        return sum;
                    }
                    sum += Advance(byte);
                    previous = byte;
                    ++p;
                }
            }
        }
        mWordSteps += steps;
        return sum;
    }

    float LineWidth(const char* p)
    {
        float sum = 0.0f;
        const float wrap = Wrap();
        while (p < mpEnd)
        {
            const uint32_t c = Step(p);
            if (Wrapping())
            {
                if (p >= mpEnd)
                {
                    if (sum > wrap)
                        break;
                }
                else
                {
                    const uint32_t n = Peek(p);
                    if (CanBreak(c, n))
                    {
                        if (WordWidth(p) + sum > wrap)
                            break;
                    }
                    else if (sum > wrap)
                        break;
                }
            }
            if (IsLegacyTextNewline(c))
                break;
            sum += Advance(c);
        }
        return sum;
    }

    float LineStartX(const char* p)
    {
        if (Has(LegacyTextFlags::kLeft))
            return 0.0f;
        const float width = LineWidth(p);
        return Has(LegacyTextFlags::kCentred) ? -width * 0.5f : -width;
    }

    float BlockOffset()
    {
        int32_t breaks = 0;
        float sum = 0.0f;
        const float wrap = Wrap();
        const char* p = mpBegin;
        while (p < mpEnd)
        {
            const uint32_t c = Step(p);
            bool isBreak = false;
            if (Wrapping())
            {
                sum += Advance(c);
                if (p < mpEnd && CanBreak(c, Peek(p)) && WordWidth(p) + sum > wrap)
                    isBreak = true;
            }
            if (!isBreak && IsLegacyTextNewline(c))
                isBreak = true;
            if (isBreak)
            {
                sum = 0.0f;
                if (breaks == mLayout.mMaxLines - 1)
                    break;
                ++breaks;
            }
        }
        return static_cast<float>(breaks - 1) * mFont.mHeight;
    }

private:
    static constexpr uint32_t kTableSize = 128;
    static constexpr size_t kTableTextSize = 256;

    float Space()
    {
        if (!mbSpaceKnown)
        {
            mSpace = Advance(32);
            mbSpaceKnown = true;
        }
        return mSpace;
    }

    // Every measure from inside a run of spaces adds one space advance per space up to the run's
    // end, then goes on from there with a space before it and nothing seen yet: the sum of the
    // spaces from p to the run's end, and p moved there.
    float SpaceRunSum(const char*& p)
    {
        if (!(p >= mpRunBegin && p < mpRunEnd))
        {
            mpRunBegin = p;
            mpRunEnd = p;
            while (mpRunEnd < mpEnd && *mpRunEnd == ' ')
                ++mpRunEnd;
        }
        const size_t spaces = static_cast<size_t>(mpRunEnd - p);
        if (mSpaceSums.empty())
            mSpaceSums.push_back(0.0f);
        const float space = Space();
        while (mSpaceSums.size() <= spaces)
            mSpaceSums.push_back(mSpaceSums.back() + space);
        p = mpRunEnd;
        return mSpaceSums[spaces];
    }

    const LegacyTextLayout& mLayout;
    const Font& mFont;
    const char* mpBegin;
    const char* mpEnd;
    bool mbUnicode;
    float mKerning;
    const char* mpRunBegin = nullptr;
    const char* mpRunEnd = nullptr;
    std::vector<float> mSpaceSums;
    float mSpace = 0.0f; // the space's advance, once looked up
    bool mbSpaceKnown = false;
    uint64_t mWordSteps = 0;
    // The glyphs of the codes below kTableSize and their advances, when the text is long enough to
    // be worth it.
    const Font::GlyphInfo* mpTable[kTableSize];
    float mAdvances[kTableSize];
    bool mbTable = false;
};
} // namespace LegacyTextDetail
