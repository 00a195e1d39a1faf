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

    float Advance(uint32_t c) const { return mFont.GetGlyph(c).mXAdvance * mKerning; }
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
            // Every measure from inside a run of spaces adds one space advance per space up to the
            // run's end, then goes on from there with a space before it and nothing seen yet.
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
            if (!mbSpaceKnown)
            {
                mSpace = Advance(32);
                mbSpaceKnown = true;
            }
            const float space = mSpace;
            while (mSpaceSums.size() <= spaces)
                mSpaceSums.push_back(mSpaceSums.back() + space);
            sum = mSpaceSums[spaces];
            previous = 32;
            p = mpRunEnd;
        }
        while (p < mpEnd)
        {
            const char* next = p;
            const uint32_t c = Step(next);
            ++mWordSteps;
            if (c != 32)
                seen = true;
            if (seen && previous != 0 && CanBreak(previous, c))
                break;
            sum += Advance(c);
            previous = c;
            p = next;
        }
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
};
} // namespace LegacyTextDetail
