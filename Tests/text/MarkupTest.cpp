// Markup: text runs, escapes, style tags (with the base style and per-attribute resets), image tags
// with offsets, malformed tags that end the parse, and the spans in order with their styles.

#include "TextTestSupport.h"
#include "text/InlineBox.h"
#include "text/MarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The text of a span: its code points as UTF-8, an image as "<name:offset>".
std::string SpanText(const IElementSpan& span)
{
    std::string out;
    for (int32_t i = 0; i < span.GetCount(); ++i)
    {
        const IElement& element = span.GetElement(i);
        if (const auto* text = dynamic_cast<const TextElement*>(&element))
        {
            String utf8;
            AppendUTF8(utf8, text->mCodePoint);
            out += utf8.c_str();
        }
        else if (const auto* image = dynamic_cast<const ImageElement*>(&element))
        {
            out += "<" + std::string(image->mhTexture.GetObject()->mName.c_str()) + ":" +
                   std::to_string(static_cast<int>(image->mOffset)) + ">";
        }
    }
    return out;
}

std::vector<std::string> SpanTexts(const ElementSpanList& spans)
{
    std::vector<std::string> out;
    for (const Ptr<IElementSpan>& span : spans)
        out.push_back(SpanText(*span));
    return out;
}

ElementSpanList Parse(const char* text, const TextStyle& base = F10Style())
{
    ElementSpanList spans;
    ParseMarkup(String(text), base, spans);
    return spans;
}

TEST(Markup, RunsEscapesAndTagsMakeSpansInTextOrder)
{
    Icon();
    struct Case
    {
        const char* mText;
        std::vector<std::string> mSpans;
    };
    const Case cases[] = {
        {"plain text", {"plain text"}},
        {"a^^b", {"a", "b"}},
        {"a\\^b", {"a^b"}},
        {"a\\\\b\\", {"a\\b"}}, // two backslashes give one; one at the end is dropped
        {"\\<x\\>", {"<x>"}},
        {"a^color:red^b", {"a", "b"}},
        {"a^color:red", {"a"}},   // unterminated: only the text before it
        {"a^color red^b", {"a"}}, // no colon: the rest is dropped too
        {"x^color red^y", {"x"}},
        {"^color:red^^font:F10^", {}}, // only tags: no spans
        {"", {}},
        {"a<icon>b", {"a", "<icon.d3dtx:0>", "b"}},
        {"<icon.d3dtx:12.5px>", {"<icon.d3dtx:12>"}},
        {"< icon :>", {"<icon.d3dtx:0>"}},
        {"<icon:-3>", {"<icon.d3dtx:-3>"}},
        {"a<missing>b", {"a", "b"}}, // no such texture: the tag vanishes
        {"a<icon^>b", {"a", "b"}},   // a caret inside an image tag is a byte of its name
        {"a<icon", {"a"}},
        {"^shadowColor:a>b^z", {"z"}}, // ">" inside a style tag is ordinary
        {"caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9 \xE2\x82\xAC"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpanTexts(Parse(c.mText)), c.mSpans) << c.mText;
}

TEST(Markup, StyleTagsChangeTheCurrentStyleAndEmptyValuesReturnToTheBase)
{
    TextStyle base = F10Style();
    base.mKerning = 2.0f;
    base.mColor = Color(0, 1, 0, 1);
    const ElementSpanList spans = Parse("a^color:red^^kerning: 3 ^b^color:^c^Color:blue^d^^e^kerning:^f^:red^g", base);
    ASSERT_EQ(SpanTexts(spans), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
    struct Expected
    {
        Color mColor;
        float mKerning;
    };
    const Color red(1, 0, 0, 1);
    const Color green(0, 1, 0, 1);
    const Expected expected[] = {
        {green, 2.0f}, {red, 3.0f}, {green, 3.0f}, {green, 3.0f}, {green, 2.0f}, {green, 2.0f}, {green, 2.0f},
    };
    for (size_t i = 0; i < spans.size(); ++i)
    {
        EXPECT_EQ(spans[i]->GetStyle().mColor, expected[i].mColor) << i;
        EXPECT_EQ(spans[i]->GetStyle().mKerning, expected[i].mKerning) << i;
    }
}

// The same tag names again and again, an unknown one twice in a row among them, each applied as
// if it stood alone.
TEST(Markup, RepeatedTagNamesEachApplyTheirOwnValue)
{
    TextStyle base = F10Style();
    base.mKerning = 2.0f;
    base.mColor = Color(0, 1, 0, 1);
    const ElementSpanList spans =
        Parse("a^Color:blue^b^Color:red^c^color:red^d^color:blue^e^kerning:3^f^kerning:^g^color:^h", base);
    ASSERT_EQ(SpanTexts(spans), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    const Color red(1, 0, 0, 1);
    const Color green(0, 1, 0, 1);
    const Color blue(0, 0, 1, 1);
    const struct
    {
        Color mColor;
        float mKerning;
    } expected[] = {
        {green, 2.0f}, {green, 2.0f}, {green, 2.0f}, {red, 2.0f},
        {blue, 2.0f},  {blue, 3.0f},  {blue, 2.0f},  {green, 2.0f},
    };
    for (size_t i = 0; i < spans.size(); ++i)
    {
        EXPECT_EQ(spans[i]->GetStyle().mColor, expected[i].mColor) << i;
        EXPECT_EQ(spans[i]->GetStyle().mKerning, expected[i].mKerning) << i;
    }
}

TEST(Markup, FontValuesKeepTheirColonsAndUnknownFontsKeepTheFont)
{
    F10Field();
    const ElementSpanList spans = Parse("^font:F10Field^a^font:F10:Field^b^font:^c");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0]->GetStyle().mhFont.GetHandleObjectInfo(), F10Field().GetHandleObjectInfo());
    // "F10:Field.font" does not exist: the font stays.
    EXPECT_EQ(spans[1]->GetStyle().mhFont.GetHandleObjectInfo(), F10Field().GetHandleObjectInfo());
    EXPECT_EQ(spans[2]->GetStyle().mhFont.GetHandleObjectInfo(), F10().GetHandleObjectInfo());
}

TEST(Markup, ElementsMeasureAndBuildBoxes)
{
    Icon();
    // "Hi" in red and "!" in the base style: two boxes holding "Hi!".
    const ElementSpanList spans = Parse("^color:red^Hi^color:^!");
    std::vector<Ptr<IInlineBox>> boxes;
    InlineBoxBuilder builder(boxes);
    for (const Ptr<IElementSpan>& span : spans)
        for (int32_t i = 0; i < span->GetCount(); ++i)
            span->GetElement(i).AddToBuilder(builder, span->GetStyle());
    builder.FlushText();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_STREQ(boxes[0]->GetText().c_str(), "Hi");
    EXPECT_STREQ(boxes[1]->GetText().c_str(), "!");
    EXPECT_EQ(boxes[0]->GetStyle().mColor, Color(1, 0, 0, 1));
    EXPECT_EQ(boxes[1]->GetStyle().mColor, Color(1, 1, 1, 1));

    TextStyle scaled = F10Style();
    scaled.mGlyphScale = 2.0f;
    scaled.mKerning = 0.25f;
    scaled.mImageScale = 3.0f;
    const ElementSpanList mixed = Parse("a \n\t<icon>", scaled);
    ASSERT_EQ(mixed.size(), 2u);
    const IElementSpan& text = *mixed[0];
    ASSERT_EQ(text.GetCount(), 4);
    EXPECT_FLOAT_EQ(text.GetElement(0).GetAdvance(scaled), 5.0f);
    EXPECT_TRUE(text.GetElement(1).IsWhitespace());
    EXPECT_TRUE(text.GetElement(2).IsLineBreak());
    EXPECT_TRUE(text.GetElement(3).IsWhitespace());
    EXPECT_FALSE(text.GetElement(0).IsWhitespace() || text.GetElement(0).IsLineBreak());
    EXPECT_FLOAT_EQ(mixed[1]->GetElement(0).GetAdvance(scaled), 48.0f); // 16 wide, times 3
    EXPECT_FALSE(mixed[1]->GetElement(0).IsWhitespace());
}

// The parser hands out one chunk a run or tag, in text order: a run stops at the first opener no
// backslash escapes, a lone backslash at the end makes no run, and a malformed tag ends the chunks.
TEST(Markup, TheParserHandsOutOneChunkPerRunOrTag)
{
    Icon();
    struct Case
    {
        const char* mText;
        const char* mKinds; // T text, M style tag, I image tag
        std::vector<std::string> mRuns;
    };
    const Case cases[] = {
        {"ab^color:red^<icon>c\\", "TMIT", {"ab", "c"}},
        {"a\\^b^^\\<c", "TMT", {"a^b", "<c"}},
        {"caf\xC3\xA9^^\xE2\x82\xAC", "TMT", {"caf\xC3\xA9", "\xE2\x82\xAC"}},
        {"\\", "", {}},
        {"x^color red^y", "T", {"x"}},
        {"^color red^y", "", {}},
    };
    for (const Case& c : cases)
    {
        MarkupParser parser{String(c.mText)};
        std::string kinds;
        std::vector<std::string> runs;
        while (std::unique_ptr<IChunk> chunk = parser.NextChunk())
        {
            if (const auto* text = dynamic_cast<const TextChunk*>(chunk.get()))
            {
                kinds += 'T';
                String utf8;
                for (const TextElement& element : text->mElements)
                    AppendUTF8(utf8, element.mCodePoint);
                runs.emplace_back(utf8.c_str());
            }
            else
                kinds += dynamic_cast<const MarkupChunk*>(chunk.get()) != nullptr ? 'M' : 'I';
        }
        EXPECT_EQ(kinds, c.mKinds) << c.mText;
        EXPECT_EQ(runs, c.mRuns) << c.mText;
    }
}

TEST(Markup, SpansReverseTheirElements)
{
    ElementSpanList spans = Parse("abc");
    ASSERT_EQ(spans.size(), 1u);
    spans[0]->Reverse();
    EXPECT_EQ(SpanText(*spans[0]), "cba");
    ElementSpanList pair = Parse("ab");
    pair[0]->Reverse();
    EXPECT_EQ(SpanText(*pair[0]), "ba");
    EXPECT_EQ(spans[0]->GetRefCount(), 1);
}

} // namespace
