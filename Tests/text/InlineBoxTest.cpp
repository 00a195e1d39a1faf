// Inline boxes: measuring, trimming, the line-descent geometry of text, image and break boxes,
// emitting glyph and image quads (missing glyphs, spaces, pages the font lacks), the UTF-8 text of
// a box, reversing, and the builder's merging of equal styles.

#include "TextTestSupport.h"
#include "render/GFXContextFixture.h"
#include "render/StaticRenderResources.h"
#include "text/InlineBox.h"
#include "text/MarkupElements.h"
#include "text/TextQuadBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<uint32_t> CodePoints(const char* ascii)
{
    std::vector<uint32_t> out;
    for (const char* p = ascii; *p != '\0'; ++p)
        out.push_back(static_cast<unsigned char>(*p));
    return out;
}

// The main layer's vertices and batches of what the boxes emit.
struct Emitted
{
    std::vector<TextVertex> mVertices;
    std::vector<TextDrawBatch> mMain;
    std::vector<TextDrawBatch> mShadow;
    std::vector<QXTexture*> mTable;
};

Emitted EmitBoxes(const std::vector<Ptr<IInlineBox>>& boxes, float x, float y, float lineDescent, size_t chars)
{
    Emitted out;
    out.mTable.assign(chars, nullptr);
    std::vector<QXTexture*> shadowTable(chars, nullptr);
    TextQuadBatchPair pair(&out.mTable, &shadowTable);
    int32_t index = 0;
    for (const Ptr<IInlineBox>& box : boxes)
    {
        box->Emit(x, y, lineDescent, index, pair);
        x += box->GetWidth();
        index += box->GetCharCount();
    }
    out.mVertices.resize(pair.GetVertexCount());
    pair.WriteVertices(out.mVertices.data(), out.mMain, out.mShadow);
    return out;
}

TEST(InlineBoxes, TextBoxesMeasureTrimAndSitOnTheLineDescent)
{
    TextStyle style = F10Style();
    style.mGlyphScale = 2.0f;
    style.mKerning = 0.5f;
    // F10 has no tab: it measures the empty glyph's advance, -1 (times 2 x 0.5).
    TextInlineBox box(CodePoints("ab \t "), style);
    EXPECT_FLOAT_EQ(box.GetWidth(), 4 * 10.0f - 1.0f); // 10 x 2 x 0.5 each
    EXPECT_FLOAT_EQ(box.GetHeight(), 40.0f);
    EXPECT_FLOAT_EQ(box.GetDescent(), 8.0f); // (20 - 16) x 2
    EXPECT_EQ(box.GetCharCount(), 5);
    EXPECT_FLOAT_EQ(box.TrimTrailingSpace(), 19.0f);
    EXPECT_FLOAT_EQ(box.GetWidth(), 20.0f);
    EXPECT_EQ(box.GetCharCount(), 2);
    EXPECT_FLOAT_EQ(box.TrimTrailingSpace(), 0.0f);

    struct Case
    {
        float mLineDescent;
        float mTop;
        float mBottom;
    };
    for (const Case& c : {Case{2.0f, 34.0f, -6.0f}, Case{8.0f, 40.0f, 0.0f}, Case{12.0f, 40.0f, 0.0f}})
    {
        EXPECT_FLOAT_EQ(box.GetTop(c.mLineDescent), c.mTop) << c.mLineDescent;
        EXPECT_FLOAT_EQ(box.GetBottom(c.mLineDescent), c.mBottom) << c.mLineDescent;
    }

    TextInlineBox spaces(CodePoints(" \t "), F10Style());
    EXPECT_FLOAT_EQ(spaces.TrimTrailingSpace(), 19.0f);
    EXPECT_EQ(spaces.GetCharCount(), 0);
    EXPECT_FLOAT_EQ(spaces.GetWidth(), 0.0f);
    EXPECT_STREQ(spaces.GetText().c_str(), "");
}

TEST(InlineBoxes, ImageAndBreakBoxes)
{
    TextStyle style = F10Style();
    style.mImageScale = 0.5f;
    ImageInlineBox image(Icon(), 6.0f, style);
    EXPECT_FLOAT_EQ(image.GetWidth(), 8.0f);
    EXPECT_FLOAT_EQ(image.GetHeight(), 4.0f);
    EXPECT_FLOAT_EQ(image.GetDescent(), -1.0f);
    EXPECT_FLOAT_EQ(image.GetTop(2.0f), 4.0f + 2.0f + 3.0f); // offset scaled too
    EXPECT_FLOAT_EQ(image.GetBottom(2.0f), 5.0f);
    EXPECT_EQ(image.GetCharCount(), 1);
    EXPECT_STREQ(image.GetText().c_str(), "\x1b");
    EXPECT_FALSE(image.IsLineBreak());

    LineBreakInlineBox lineBreak(F10Style());
    EXPECT_FLOAT_EQ(lineBreak.GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(lineBreak.GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(lineBreak.GetDescent(), 4.0f);
    EXPECT_FLOAT_EQ(lineBreak.GetTop(1.0f), 17.0f);
    EXPECT_EQ(lineBreak.GetCharCount(), 0);
    EXPECT_STREQ(lineBreak.GetText().c_str(), "\n");
    EXPECT_TRUE(lineBreak.IsLineBreak());
    EXPECT_FLOAT_EQ(lineBreak.TrimTrailingSpace(), 0.0f);
}

TEST(InlineBoxes, MissingGlyphsMeasureMinusOneButNeitherDrawNorMoveThePen)
{
    std::vector<Ptr<IInlineBox>> boxes;
    boxes.push_back(Ptr<IInlineBox>(new TextInlineBox({'A', 0x4E2D, ' ', 'B'}, F10Style())));
    EXPECT_FLOAT_EQ(boxes[0]->GetWidth(), 10.0f - 1.0f + 10.0f + 10.0f);
    const Emitted emitted = EmitBoxes(boxes, 100.0f, 50.0f, 4.0f, 4);
    ASSERT_EQ(emitted.mVertices.size(), 8u); // A and B; the space moves the pen only
    EXPECT_FLOAT_EQ(emitted.mVertices[0].mX, 100.0f);
    EXPECT_FLOAT_EQ(emitted.mVertices[4].mX, 120.0f);
    // The quad's top: the box bottom (the line descent equals the font's) plus the line height.
    EXPECT_FLOAT_EQ(emitted.mVertices[0].mY, 70.0f);
    EXPECT_FLOAT_EQ(emitted.mVertices[1].mY, 50.0f);
    QXTexture* page = F10().GetObject()->GetTexturePage(0);
    EXPECT_EQ(emitted.mTable, (std::vector<QXTexture*>{page, nullptr, nullptr, page}));
}

TEST(InlineBoxes, TextIsEncodedAsUTF8AndReversesByCodePoint)
{
    TextInlineBox box({'A', 0xE9, 0x20AC, 0x1F600}, F10Style());
    EXPECT_EQ(std::string(box.GetText().c_str()), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    box.Reverse();
    EXPECT_EQ(box.GetCodePoints(), (std::vector<uint32_t>{0x1F600, 0x20AC, 0xE9, 'A'}));
    TextInlineBox three(CodePoints("abc"), F10Style());
    three.Reverse();
    EXPECT_STREQ(three.GetText().c_str(), "cba");
}

TEST(InlineBoxes, AStyleWithoutAFontMeasuresNothingAndDrawsNothing)
{
    TextStyle none;
    std::vector<Ptr<IInlineBox>> boxes;
    boxes.push_back(Ptr<IInlineBox>(new TextInlineBox(CodePoints("ab"), none)));
    EXPECT_FLOAT_EQ(boxes[0]->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(boxes[0]->GetHeight(), 0.0f);
    EXPECT_TRUE(EmitBoxes(boxes, 0, 0, 0, 2).mVertices.empty());
}

TEST(InlineBoxBuilder, EqualStylesMergeAndImagesAndBreaksStandAlone)
{
    const TextStyle white = F10Style();
    const TextStyle alsoWhite = F10Style();
    TextStyle red = F10Style();
    red.mColor = Color(1, 0, 0, 1);

    std::vector<Ptr<IInlineBox>> boxes;
    InlineBoxBuilder builder(boxes);
    builder.AddCodePoint('a', white);
    builder.AddCodePoint('b', alsoWhite); // another span, an equal style: the same box
    builder.AddCodePoint('c', red);
    builder.AddImage(Icon(), 0.0f, red);
    builder.AddCodePoint('d', red);
    builder.SetStyle(white); // the style changes exactly at the break
    builder.AddLineBreak();
    builder.AddCodePoint('e', white);
    builder.FlushText();

    ASSERT_EQ(boxes.size(), 6u);
    const char* texts[] = {"ab", "c", "\x1b", "d", "\n", "e"};
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_STREQ(boxes[i]->GetText().c_str(), texts[i]) << i;
    EXPECT_TRUE(boxes[0]->GetStyle() == white);
    EXPECT_TRUE(boxes[1]->GetStyle() == red);
    EXPECT_TRUE(boxes[3]->GetStyle() == red); // the text before the break keeps its own style
    EXPECT_TRUE(boxes[4]->IsLineBreak());
    EXPECT_TRUE(boxes[4]->GetStyle() == white);
    EXPECT_EQ(boxes[0]->GetRefCount(), 1);
}

TEST(InlineBoxBuilder, RunsOfCharactersBuildTheBoxesSingleCharactersDo)
{
    // 0.3 and 0.7 round differently in either order: a run's advances (glyph times scale times
    // kerning) may only stand for the box's own sum when one factor is 1.
    struct Case
    {
        float mKerning;
        float mGlyphScale;
    };
    const std::vector<TextElement> text = {TextElement('a'), TextElement(' '), TextElement('b'),
                                           TextElement('c'), TextElement('d'), TextElement('e')};
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.3f, 1.0f}, Case{1.0f, 0.7f}, Case{0.3f, 0.7f}})
    {
        SCOPED_TRACE(std::to_string(c.mKerning) + " " + std::to_string(c.mGlyphScale));
        TextStyle style = F10Style();
        style.mKerning = c.mKerning;
        style.mGlyphScale = c.mGlyphScale;
        std::vector<float> advances;
        for (const TextElement& element : text)
            advances.push_back(F10().GetObject()->GetGlyph(element.mCodePoint).mXAdvance * style.mGlyphScale *
                               style.mKerning);

        std::vector<Ptr<IInlineBox>> single;
        InlineBoxBuilder one(single);
        for (const TextElement& element : text)
            one.AddCodePoint(element.mCodePoint, style);
        one.FlushText();

        // In runs, an empty one among them, and a run after a single character.
        std::vector<Ptr<IInlineBox>> runs;
        InlineBoxBuilder many(runs);
        many.AddText(text.data(), advances.data(), 3, style);
        many.AddText(text.data() + 3, advances.data() + 3, 0, style);
        many.AddText(text.data() + 3, advances.data() + 3, 3, style);
        many.FlushText();
        std::vector<Ptr<IInlineBox>> mixed;
        InlineBoxBuilder both(mixed);
        both.AddCodePoint('a', style);
        both.AddText(text.data() + 1, advances.data() + 1, 5, style);
        both.FlushText();

        ASSERT_EQ(single.size(), 1u);
        for (const std::vector<Ptr<IInlineBox>>* boxes : {&runs, &mixed})
        {
            ASSERT_EQ(boxes->size(), 1u);
            const IInlineBox& box = *boxes->front();
            EXPECT_STREQ(box.GetText().c_str(), "a bcde");
            EXPECT_EQ(box.GetWidth(), single[0]->GetWidth());
            EXPECT_EQ(box.GetHeight(), single[0]->GetHeight());
            EXPECT_EQ(box.GetCharCount(), 6);
        }
    }

    // Nothing added makes no box and sets no style: a break that follows has none to take.
    std::vector<Ptr<IInlineBox>> none;
    InlineBoxBuilder empty(none);
    empty.AddText(text.data(), nullptr, 0, F10Style());
    empty.AddLineBreak();
    empty.FlushText();
    EXPECT_TRUE(none.empty());
}

// A page index the font does not have draws with the engine's fallback texture.
class InlineBoxPagesTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        ASSERT_TRUE(CreateStaticTextures());
    }
    void TearDown() override
    {
        ReleaseStaticResourceHandles();
        ReleaseStaticTextures();
        GFXStartedContextFixture::TearDown();
    }
};

TEST_F(InlineBoxPagesTest, APageOutsideTheFontsPagesDrawsTheFallbackTexture)
{
    static const Handle<Font> sBadPage = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        font->mGlyphInfo['A'].mTexturePage = 5;
        font->mGlyphInfo['B'].mTexturePage = -1;
        return CacheFont(std::move(font), "F10BadPage.font");
    }();
    ASSERT_NE(GetFallbackTexture(), nullptr);
    TextStyle style = F10Style();
    style.mhFont = sBadPage;
    style.mShadowHeight = 1.0f;
    std::vector<Ptr<IInlineBox>> boxes;
    boxes.push_back(Ptr<IInlineBox>(new TextInlineBox(CodePoints("ABC"), style)));
    const Emitted emitted = EmitBoxes(boxes, 0, 0, 0, 3);
    QXTexture* page = sBadPage.GetObject()->GetTexturePage(0);
    EXPECT_EQ(emitted.mTable, (std::vector<QXTexture*>{GetFallbackTexture(), GetFallbackTexture(), page}));
    ASSERT_EQ(emitted.mMain.size(), 2u);
    EXPECT_EQ(emitted.mVertices.size(), 24u); // each glyph and its shadow
}

} // namespace
