// Quad batches: glyph and image quad corners, the packed colour, the shadow layer before the main
// one, batches split by texture and by distance fields and ordered by the textures' stable ids, the
// character tables and the fonts collected.

#include "TextTestSupport.h"
#include "text/TextQuadBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{

struct Corner
{
    float mX, mY, mU, mV;
};

void ExpectCorners(const TextVertex* v, const Corner (&expected)[4], const char* what)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].mX, expected[i].mX) << what << " vertex " << i;
        EXPECT_FLOAT_EQ(v[i].mY, expected[i].mY) << what << " vertex " << i;
        EXPECT_EQ(v[i].mZ, 0.0f) << what;
        EXPECT_FLOAT_EQ(v[i].mU, expected[i].mU) << what << " vertex " << i;
        EXPECT_FLOAT_EQ(v[i].mV, expected[i].mV) << what << " vertex " << i;
    }
}

TEST(TextQuadBatch, ColoursClampToBytesTruncatedTowardZero)
{
    struct Case
    {
        Color mColor;
        uint8_t mExpected[4];
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1.0f, 0.0f, 0.5f, 1.0f}, {255, 0, 127, 255}},
        {{2.0f, -1.0f, 0.999f, 0.004f}, {255, 0, 254, 1}},
        {{nan, 0.1f, 1e30f, -0.0f}, {0, 25, 255, 0}},
    };
    for (const Case& c : cases)
    {
        uint8_t out[4] = {9, 9, 9, 9};
        PackTextColor(c.mColor, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.mExpected[i]) << i;
    }
}

TEST(TextQuadBatch, GlyphQuadsFollowTheMetricsScaleAndSkew)
{
    Font* font = F10().GetObject();
    ASSERT_NE(font, nullptr);
    Font::GlyphInfo glyph = F10Glyph('A');
    glyph.mXOffset = 1.0f;
    glyph.mYOffset = 2.0f;
    glyph.mWidth = 8.0f;
    glyph.mHeight = 12.0f;
    QXTexture* page = font->GetTexturePage(0);
    TextQuadBatchPair pair(nullptr, nullptr);
    pair.AddGlyph(0, page, glyph, F10(), 100.0f, 50.0f, 0.5f, Color(1, 0, 0, 1), 0.0f, Color(), 2.0f);
    ASSERT_EQ(pair.GetVertexCount(), 4u);
    std::vector<TextVertex> vertices(4);
    std::vector<TextDrawBatch> main;
    std::vector<TextDrawBatch> shadow;
    EXPECT_EQ(pair.WriteVertices(vertices.data(), main, shadow), 4u);
    // top = 50 + 2*20 - 2*2 = 86, bottom = 86 - 24 = 62, left = 102, right = 118, skew 2 * 0.5.
    const TRect<float>& uv = glyph.mGlyph;
    ExpectCorners(vertices.data(),
                  {{103.0f, 86.0f, uv.left, uv.top},
                   {101.0f, 62.0f, uv.left, uv.bottom},
                   {117.0f, 62.0f, uv.right, uv.bottom},
                   {119.0f, 86.0f, uv.right, uv.top}},
                  "glyph");
    for (const TextVertex& v : vertices)
    {
        EXPECT_EQ(v.mColor[0], 255);
        EXPECT_EQ(v.mColor[1], 0);
        EXPECT_EQ(v.mColor[3], 255);
    }
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].mpTexture, page);
    EXPECT_EQ(main[0].mIndexCount, 6u);
    EXPECT_EQ(main[0].mVertexCount, 4u);
    EXPECT_EQ(main[0].mbDistanceField, 0);
    EXPECT_TRUE(shadow.empty()); // a shadow height of 0 draws none
}

TEST(TextQuadBatch, ImageQuadsSpanTheTexturesUVWindowAtTheirScale)
{
    QXTexture* wide = WideImage().GetObject();
    ASSERT_NE(wide, nullptr);
    TextQuadBatchPair pair(nullptr, nullptr);
    pair.AddImage(0, wide, 10.0f, 20.0f, Color(0, 0, 1, 0.5f), 0.0f, Color(), 0.5f);
    pair.AddImage(1, nullptr, 0.0f, 0.0f, Color(), 0.0f, Color(), 1.0f);
    std::vector<TextVertex> vertices(pair.GetVertexCount());
    ASSERT_EQ(vertices.size(), 8u);
    std::vector<TextDrawBatch> main;
    std::vector<TextDrawBatch> shadow;
    pair.WriteVertices(vertices.data(), main, shadow);
    ASSERT_EQ(main.size(), 2u);
    // The missing texture (id 0) comes first: no size, the whole unit square.
    EXPECT_EQ(main[0].mpTexture, nullptr);
    ExpectCorners(vertices.data(), {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}}, "no texture");
    EXPECT_EQ(main[1].mpTexture, wide);
    // 40 x 20 at half scale from (10, 20); UV offset (0.25, 0.5), scale (0.5, 0.25).
    ExpectCorners(vertices.data() + 4,
                  {{10, 30, 0.25f, 0.5f}, {10, 20, 0.25f, 0.75f}, {30, 20, 0.75f, 0.75f}, {30, 30, 0.75f, 0.5f}},
                  "image");
    EXPECT_EQ(vertices[4].mColor[2], 255);
    EXPECT_EQ(vertices[4].mColor[3], 127);
}

TEST(TextQuadBatch, TheShadowIsWrittenFirstAndBothTablesRecordTheirTextures)
{
    Font* font = F10().GetObject();
    QXTexture* page = font->GetTexturePage(0);
    QXTexture* icon = Icon().GetObject();
    std::vector<QXTexture*> mainTable(4, nullptr);
    std::vector<QXTexture*> shadowTable(4, nullptr);
    TextQuadBatchPair pair(&mainTable, &shadowTable);
    const Font::GlyphInfo& a = font->GetGlyph('A');
    pair.AddGlyph(0, page, a, F10(), 0.0f, 0.0f, 0.0f, Color(1, 1, 1, 1), 2.0f, Color(0, 0, 0, 1), 1.0f);
    pair.AddGlyph(1, page, a, F10(), 10.0f, 0.0f, 0.0f, Color(1, 1, 1, 1), 0.0f, Color(0, 0, 0, 1), 1.0f);
    pair.AddImage(3, icon, 20.0f, 0.0f, Color(1, 1, 1, 1), 2.0f, Color(0, 0, 0, 1), 1.0f);
    EXPECT_EQ(pair.GetVertexCount(), 4u * 5u);
    EXPECT_EQ(mainTable, (std::vector<QXTexture*>{page, page, nullptr, icon}));
    EXPECT_EQ(shadowTable, (std::vector<QXTexture*>{page, nullptr, nullptr, icon}));

    std::vector<TextVertex> vertices(pair.GetVertexCount());
    std::vector<TextDrawBatch> main;
    std::vector<TextDrawBatch> shadow;
    EXPECT_EQ(pair.WriteVertices(vertices.data(), main, shadow), 20u);
    ASSERT_EQ(shadow.size(), 2u);
    EXPECT_EQ(shadow[0].mVertexCount, 4u);
    EXPECT_EQ(shadow[1].mpTexture, icon);
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0].mVertexCount, 8u);
    EXPECT_EQ(main[0].mIndexCount, 12u);
    // Shadow glyph: moved right and down by the height, in the shadow colour.
    EXPECT_FLOAT_EQ(vertices[0].mX, 2.0f);
    EXPECT_FLOAT_EQ(vertices[1].mY, -2.0f);
    EXPECT_EQ(vertices[0].mColor[0], 0);
    // The main glyphs start right after the shadow's 8 vertices.
    EXPECT_FLOAT_EQ(vertices[8].mX, 0.0f);
    EXPECT_EQ(vertices[8].mColor[0], 255);
    EXPECT_FLOAT_EQ(vertices[12].mX, 10.0f);

    TextFontList fonts;
    pair.CollectFonts(fonts);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].GetHandleObjectInfo(), F10().GetHandleObjectInfo());
}

TEST(TextQuadBatch, DistanceFieldGlyphsBatchApartAndTexturesKeepTheirCreationOrder)
{
    // Two pages, the first made at the higher address, so that address order and creation order
    // disagree; the later one is added first.
    alignas(QXTexture) unsigned char storage[2][sizeof(QXTexture)];
    struct Destroy
    {
        void operator()(QXTexture* texture) const { texture->~QXTexture(); }
    };
    std::unique_ptr<QXTexture, Destroy> first(new (storage[1]) QXTexture());
    std::unique_ptr<QXTexture, Destroy> second(new (storage[0]) QXTexture());
    ASSERT_LT(first->GetStableId(), second->GetStableId());
    ASSERT_GT(first.get(), second.get());
    const Font::GlyphInfo& a = F10().GetObject()->GetGlyph('A');
    TextQuadBatchPair pair(nullptr, nullptr);
    pair.AddGlyph(0, second.get(), a, F10(), 0, 0, 0, Color(1, 1, 1, 1), 0, Color(), 1);
    pair.AddGlyph(1, first.get(), a, F10Field(), 0, 0, 0, Color(1, 1, 1, 1), 0, Color(), 1);
    pair.AddGlyph(2, first.get(), a, F10(), 0, 0, 0, Color(0, 1, 0, 1), 0, Color(), 3); // same batch
    pair.AddGlyph(3, first.get(), a, F10(), 0, 0, 0, Color(1, 1, 1, 1), 0, Color(), 1);
    std::vector<TextVertex> vertices(pair.GetVertexCount());
    std::vector<TextDrawBatch> main;
    std::vector<TextDrawBatch> shadow;
    pair.WriteVertices(vertices.data(), main, shadow);
    ASSERT_EQ(main.size(), 3u);
    EXPECT_EQ(main[0].mpTexture, first.get());
    EXPECT_EQ(main[0].mVertexCount, 8u);
    EXPECT_EQ(main[0].mbDistanceField, 0);
    EXPECT_EQ(main[1].mpTexture, second.get());
    EXPECT_EQ(main[1].mbDistanceField, 0);
    EXPECT_EQ(main[2].mpTexture, first.get());
    EXPECT_EQ(main[2].mbDistanceField, 1);
    // Within a batch the quads keep the order they came in.
    EXPECT_EQ(vertices[0].mColor[0], 0);
    EXPECT_EQ(vertices[4].mColor[0], 255);
    TextFontList fonts;
    pair.CollectFonts(fonts);
    EXPECT_EQ(fonts.size(), 2u);
}

} // namespace

namespace
{

// Glyphs of fonts that alternate within one batch (one of them no font at all) each take their own
// font's height; every font is collected once.
TEST(TextQuadBatch, GlyphsOfAlternatingFontsEachTakeTheirOwnFontsHeight)
{
    static const Handle<Font> sTall = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        font->mHeight = 30.0f;
        return CacheFont(std::move(font), "F10Tall.font");
    }();
    Font* font = F10().GetObject();
    ASSERT_NE(font, nullptr);
    QXTexture* page = font->GetTexturePage(0);
    Font::GlyphInfo glyph = F10Glyph('A');
    glyph.mYOffset = 0.0f;
    const struct
    {
        Handle<Font> mFont;
        float mTop;
    } cases[] = {{F10(), 20.0f}, {sTall, 30.0f}, {Handle<Font>(), 0.0f},
                 {F10(), 20.0f}, {sTall, 30.0f}, {sTall, 30.0f}};
    TextQuadBatchPair pair(nullptr, nullptr);
    int32_t index = 0;
    for (const auto& c : cases)
        pair.AddGlyph(index++, page, glyph, c.mFont, 0.0f, 0.0f, 0.0f, Color(1, 1, 1, 1), 0.0f, Color(), 1.0f);
    std::vector<TextVertex> vertices(pair.GetVertexCount());
    std::vector<TextDrawBatch> main;
    std::vector<TextDrawBatch> shadow;
    ASSERT_EQ(pair.WriteVertices(vertices.data(), main, shadow), 4u * std::size(cases));
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].mbDistanceField, 0);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(vertices[4 * i].mY, cases[i].mTop) << "glyph " << i;
    TextFontList fonts;
    pair.CollectFonts(fonts);
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].GetHandleObjectInfo(), F10().GetHandleObjectInfo());
    EXPECT_EQ(fonts[1].GetHandleObjectInfo(), sTall.GetHandleObjectInfo());
    EXPECT_TRUE(fonts[2].IsNull());
}

} // namespace
