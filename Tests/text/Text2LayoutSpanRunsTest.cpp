// The markup layout measures and places the words inside one span of characters on a path of its
// own. A long mixed text must come out exactly as the same text cut into one span per character,
// where every word crosses spans and takes the general path: the same lines, boxes, widths,
// heights, character counts and pages, whatever the wrapping, trimming, scale and direction.

#include "TextTestSupport.h"
#include "text/Text2Layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// F10's glyphs with advances that are not whole numbers and differ by character, and a few kana
// and marks, so that sums round as they would in a real font.
Handle<Font> SpanRunsFont()
{
    static const Handle<Font> sFont = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        for (auto& entry : font->mGlyphInfo)
            entry.second.mXAdvance = 3.7f + static_cast<float>(entry.first % 7) * 1.31f;
        for (uint32_t code : {0x3042u, 0x3044u, 0x3002u, 0x300Cu, 0x300Du})
        {
            font->mGlyphInfo[code] = F10Glyph(code);
            font->mGlyphInfo[code].mXAdvance = 9.3f;
        }
        font->BuildGlyphTable();
        return CacheFont(std::move(font), "F10SpanRuns.font");
    }();
    return sFont;
}

// One piece of the text: characters, or a tag. A style tag stays in force until the next.
struct SpanRunsPiece
{
    std::string mText;
    bool mbStyleTag = false;
};

// Words of 1 to 12 letters (now and then one far longer than any line), single and double spaces,
// tabs, hard line breaks, punctuation, kana, style tags and images, from a fixed seed.
std::vector<SpanRunsPiece> SpanRunsPieces()
{
    uint32_t state = 20261220u;
    auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const char* const styles[] = {"^color:red^", "^kerning:0.9^", "^glyphScale:1.25^", "^^", "^skew:0.5^"};
    const char* const others[] = {"\t",
                                  "\n",
                                  "  ",
                                  "(",
                                  "!",
                                  ", ",
                                  "<icon>",
                                  "<icon:3>",
                                  "\xE3\x81\x82\xE3\x81\x84\xE3\x80\x82",
                                  "\xE3\x80\x8C\xE3\x81\x82\xE3\x80\x8D"};
    std::vector<SpanRunsPiece> pieces;
    size_t characters = 0;
    while (characters < 4000)
    {
        const uint32_t kind = next(20);
        if (kind < 13)
        {
            const uint32_t letters = next(40) == 0 ? 60 : 1 + next(12);
            std::string word;
            for (uint32_t i = 0; i < letters; ++i)
                word.push_back(static_cast<char>((next(2) == 0 ? 'a' : 'A') + static_cast<char>(next(26))));
            pieces.push_back({word + " ", false});
        }
        else if (kind < 15)
            pieces.push_back({styles[next(5)], true});
        else
            pieces.push_back({others[next(10)], false});
        characters += pieces.back().mText.size();
    }
    return pieces;
}

// The text as written, and the same text with the style in force repeated after every character,
// which ends its span there without changing any style.
std::string SpanRunsText(const std::vector<SpanRunsPiece>& pieces, bool spanPerCharacter)
{
    std::string text;
    std::string inForce = "^^";
    for (const SpanRunsPiece& piece : pieces)
    {
        text += piece.mText;
        if (piece.mbStyleTag)
            inForce = piece.mText;
        else if (spanPerCharacter && piece.mText[0] != '<')
        {
            text.resize(text.size() - piece.mText.size());
            for (size_t i = 0; i < piece.mText.size(); ++i)
            {
                text += piece.mText[i];
                // A multi-byte character stays whole.
                if (i + 1 == piece.mText.size() || (static_cast<unsigned char>(piece.mText[i + 1]) & 0xC0) != 0x80)
                    text += inForce;
            }
        }
    }
    return text;
}

struct SpanRunsSettings
{
    float mWidth;
    int32_t mAlignment;
    float mKerning;
    float mGlyphScale;
    int32_t mMaxLines;
    bool mbRightToLeft;
};

// Everything the layout hands on, as text: any difference shows where it lies.
std::vector<std::string> SpanRunsLayout(const std::string& text, const SpanRunsSettings& settings)
{
    Text2Layout layout;
    layout.SetFont(SpanRunsFont());
    layout.SetWidth(settings.mWidth);
    layout.SetAlignment(settings.mAlignment);
    layout.SetKerning(settings.mKerning);
    layout.SetGlyphScale(settings.mGlyphScale);
    layout.SetMaxLines(settings.mMaxLines);
    layout.SetRightToLeft(settings.mbRightToLeft);
    layout.SetText(String(text.c_str()));
    std::vector<std::string> out;
    const auto number = [](float value) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%a", static_cast<double>(value));
        return std::string(buffer);
    };
    for (int32_t p = 0; p < layout.GetNumPages(); ++p)
    {
        const Text2Page& page = *layout.GetPage(p);
        out.push_back("page " + number(page.mHeight) + " " + std::to_string(page.mCharCount));
        for (const Text2Line& line : page.mLines)
        {
            out.push_back("line " + number(line.mWidth) + " " + number(line.mHeight) + " " + number(line.mDepth) + " " +
                          number(line.mLineDescent) + " " + std::to_string(line.mCharCount));
            for (const Ptr<IInlineBox>& box : line.mBoxes)
                out.push_back("box [" + std::string(box->GetText().c_str()) + "] " + number(box->GetWidth()) + " " +
                              number(box->GetHeight()) + " " + std::to_string(box->GetCharCount()));
        }
    }
    out.push_back("total " + std::to_string(layout.mTotalChars));
    return out;
}

TEST(Text2LayoutSpanRuns, WordsInsideASpanLayOutAsWordsAcrossSpans)
{
    ASSERT_NE(Icon().GetObject(), nullptr); // the images of the text
    const std::vector<SpanRunsPiece> pieces = SpanRunsPieces();
    const std::string whole = SpanRunsText(pieces, false);
    const std::string cut = SpanRunsText(pieces, true);
    ASSERT_GT(cut.size(), whole.size() * 3);
    const SpanRunsSettings cases[] = {
        {800.0f, Text2Layout::eAlign_Left, 1.0f, 1.0f, 0, false},
        {57.3f, Text2Layout::eAlign_Left, 1.0f, 1.0f, 0, false},
        {213.7f, Text2Layout::eAlign_Centre, 0.93f, 1.0f, 4, false},
        {150.0f, Text2Layout::eAlign_Right, 1.0f, 1.1f, 0, false},
        {321.9f, Text2Layout::eAlign_None, 0.93f, 1.1f, 7, false},
        {0.0f, Text2Layout::eAlign_Left, 1.0f, 1.0f, 0, false},
        {99.1f, Text2Layout::eAlign_Left, 1.07f, 1.0f, 3, true},
        {400.0f, Text2Layout::eAlign_Centre, 1.0f, 1.0f, 0, true},
    };
    for (const SpanRunsSettings& settings : cases)
    {
        SCOPED_TRACE(std::to_string(settings.mWidth) + " alignment " + std::to_string(settings.mAlignment) +
                     (settings.mbRightToLeft ? " right to left" : ""));
        const std::vector<std::string> expected = SpanRunsLayout(cut, settings);
        // The text reaches several lines whenever it wraps, and every character is laid out.
        if (settings.mWidth > 0.0f)
        {
            EXPECT_GT(expected.size(), 40u);
        }
        EXPECT_EQ(SpanRunsLayout(whole, settings), expected);
    }
}

} // namespace
