// The font maker: a font made from DejaVu Sans reads back equal through the engine's reader, its
// pages white with the coverage in alpha, stored for sampling and counted as font textures; blank
// glyphs still advance; distance-field glyphs carry their spread; a text measures the sum of its
// advances, a missing character the face's missing glyph.

#include "MakeFont.h"
#include "render/GPUMemoryRecord.h"
#include "render/TextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class MakeFontTest : public TextureFixture
{
protected:
    static MakeFontOptions Options(bool distanceField)
    {
        MakeFontOptions options;
        options.mFacePath = kFace;
        options.mPixelHeight = 20;
        options.mPageSize = 128;
        options.mDistanceField = distanceField;
        options.mRanges = {{32, 126}, {0xE9, 0xE9}};
        return options;
    }
};

TEST_F(MakeFontTest, AMadeFontReadsBackEqualWithWhiteCoveragePagesCountedAsFontTextures)
{
    Font made;
    std::string error;
    ASSERT_TRUE(BuildFont(Options(false), made, error)) << error;
    EXPECT_STREQ(made.mName.c_str(), "DejaVuSans");
    EXPECT_TRUE(made.mbUnicode);
    EXPECT_GT(made.mHeight, 20.0f);
    EXPECT_GT(made.mBase, 0.0f);
    EXPECT_LT(made.mBase, made.mHeight);
    EXPECT_EQ(made.mGlyphInfo.size(), 1u + 95u + 1u); // the missing glyph as code 0
    ASSERT_GE(made.mTexturePages.GetSize(), 2);       // 97 glyphs of 20 pixels need more than one 128 page

    const std::vector<uint8_t> bytes = WriteFontBytes(made);
    ASSERT_FALSE(bytes.empty());
    Font read;
    ASSERT_TRUE(ReadFontBytes(bytes, read));
    EXPECT_STREQ(read.mName.c_str(), made.mName.c_str());
    EXPECT_EQ(read.mHeight, made.mHeight);
    EXPECT_EQ(read.mBase, made.mBase);
    EXPECT_FALSE(read.mIsDistanceField);
    ASSERT_EQ(read.mGlyphInfo.size(), made.mGlyphInfo.size());
    for (const auto& [code, glyph] : made.mGlyphInfo)
    {
        const Font::GlyphInfo& back = read.mGlyphInfo[code];
        EXPECT_EQ(std::memcmp(&back, &glyph, sizeof(glyph)), 0) << code;
        EXPECT_GE(glyph.mTexturePage, 0);
        EXPECT_LT(glyph.mTexturePage, read.mTexturePages.GetSize());
        EXPECT_GT(glyph.mGlyph.right - glyph.mGlyph.left, 0.0f) << code; // none counts as missing
        EXPECT_GT(glyph.mWidth, 0.0f) << code;
    }
    EXPECT_EQ(&read.GetGlyph(' '), &read.mGlyphInfo[' ']);
    EXPECT_GT(read.GetGlyph(' ').mXAdvance, 0.0f);

    ASSERT_EQ(read.mTexturePages.GetSize(), made.mTexturePages.GetSize());
    for (int32_t i = 0; i < read.mTexturePages.GetSize(); ++i)
    {
        QXTexture& page = read.mTexturePages[i];
        EXPECT_EQ(page.mResourceUsage, eResourceUsage_Static);
        EXPECT_EQ(page.mGPUMemory.mCategory, static_cast<uint32_t>(eGPUMemory_FontTexture));
    }

    // The pixels of "A" on its page: white, and covered somewhere inside its rectangle.
    const Font::GlyphInfo& a = read.mGlyphInfo['A'];
    QXTexture& page = read.mTexturePages[a.mTexturePage];
    page.MakeFullyResident();
    const std::vector<uint8_t> pixels = DeviceBytes(page, 0);
    ASSERT_EQ(pixels.size(), 128u * 128u * 4u);
    int covered = 0;
    for (uint32_t y = static_cast<uint32_t>(a.mGlyph.top * 128); y < static_cast<uint32_t>(a.mGlyph.bottom * 128); ++y)
        for (uint32_t x = static_cast<uint32_t>(a.mGlyph.left * 128); x < static_cast<uint32_t>(a.mGlyph.right * 128);
             ++x)
        {
            const uint8_t* texel = &pixels[4 * (y * 128 + x)];
            EXPECT_EQ(texel[0] & texel[1] & texel[2], 255);
            covered += texel[3] > 200 ? 1 : 0;
        }
    EXPECT_GT(covered, 10);

    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    Font refused;
    EXPECT_FALSE(ReadFontBytes(cut, refused));
}

// With line cells every glyph covers the line box, its pixels where the tight glyph has them.
TEST_F(MakeFontTest, LineCellsCoverTheLineAndKeepEachGlyphsPixelsInPlace)
{
    Font tight;
    Font lined;
    std::string error;
    ASSERT_TRUE(BuildFont(Options(false), tight, error)) << error;
    MakeFontOptions options = Options(false);
    options.mLineCells = true;
    ASSERT_TRUE(BuildFont(options, lined, error)) << error;
    ASSERT_EQ(lined.mHeight, tight.mHeight);
    ASSERT_EQ(lined.mGlyphInfo.size(), tight.mGlyphInfo.size());
    for (const auto& [code, glyph] : lined.mGlyphInfo)
    {
        const Font::GlyphInfo& own = tight.mGlyphInfo[code];
        EXPECT_LE(glyph.mYOffset, 0.0f) << code;
        EXPECT_GE(glyph.mYOffset + glyph.mHeight, lined.mHeight) << code;
        // Only rows are added: the glyph's bottom edge is where it was or below.
        EXPECT_LE(glyph.mYOffset, own.mYOffset) << code;
        EXPECT_GE(glyph.mYOffset + glyph.mHeight, own.mYOffset + own.mHeight) << code;
        EXPECT_EQ(glyph.mWidth, own.mWidth) << code;
        EXPECT_EQ(glyph.mXOffset, own.mXOffset) << code;
        EXPECT_EQ(glyph.mXAdvance, own.mXAdvance) << code;
    }

    // "g" (a descender) and "A": each row of the line cell holds the tight glyph's row at the same
    // height below the line's top, or nothing.
    for (const uint32_t code : {static_cast<uint32_t>('A'), static_cast<uint32_t>('g')})
    {
        const Font::GlyphInfo& own = tight.mGlyphInfo[code];
        const Font::GlyphInfo& cell = lined.mGlyphInfo[code];
        QXTexture& ownPage = tight.mTexturePages[own.mTexturePage];
        QXTexture& cellPage = lined.mTexturePages[cell.mTexturePage];
        ownPage.MakeFullyResident();
        cellPage.MakeFullyResident();
        const std::vector<uint8_t> ownPixels = DeviceBytes(ownPage, 0);
        const std::vector<uint8_t> cellPixels = DeviceBytes(cellPage, 0);
        ASSERT_EQ(ownPixels.size(), 128u * 128u * 4u);
        ASSERT_EQ(cellPixels.size(), 128u * 128u * 4u);
        const auto ownX = static_cast<int>(std::lround(own.mGlyph.left * 128));
        const auto ownY = static_cast<int>(std::lround(own.mGlyph.top * 128));
        const auto cellX = static_cast<int>(std::lround(cell.mGlyph.left * 128));
        const auto cellY = static_cast<int>(std::lround(cell.mGlyph.top * 128));
        const auto rows = static_cast<int>(cell.mHeight);
        const auto shift = static_cast<int>(own.mYOffset - cell.mYOffset);
        int covered = 0;
        for (int row = 0; row < rows; ++row)
            for (int x = 0; x < static_cast<int>(cell.mWidth); ++x)
            {
                const uint8_t alpha = cellPixels[4 * ((cellY + row) * 128 + cellX + x) + 3];
                const int ownRow = row - shift;
                const uint8_t wanted = ownRow >= 0 && ownRow < static_cast<int>(own.mHeight)
                                           ? ownPixels[4 * ((ownY + ownRow) * 128 + ownX + x) + 3]
                                           : 0;
                EXPECT_EQ(alpha, wanted) << code << " row " << row << " x " << x;
                covered += alpha > 200 ? 1 : 0;
            }
        EXPECT_GT(covered, 10) << code;
    }
}

TEST_F(MakeFontTest, DistanceFieldGlyphsCarryTheSpreadAndTextsMeasureTheirAdvances)
{
    Font coverage;
    Font field;
    std::string error;
    ASSERT_TRUE(BuildFont(Options(false), coverage, error)) << error;
    ASSERT_TRUE(BuildFont(Options(true), field, error)) << error;
    EXPECT_TRUE(field.mIsDistanceField);
    const Font::GlyphInfo& a = coverage.mGlyphInfo['A'];
    const Font::GlyphInfo& fieldA = field.mGlyphInfo['A'];
    EXPECT_EQ(fieldA.mWidth, a.mWidth + 8.0f);
    EXPECT_EQ(fieldA.mHeight, a.mHeight + 8.0f);
    EXPECT_EQ(fieldA.mXOffset, a.mXOffset - 4.0f);
    EXPECT_EQ(fieldA.mYOffset, a.mYOffset - 4.0f);
    EXPECT_EQ(fieldA.mXAdvance, a.mXAdvance);

    float sum = 0.0f;
    for (char c : std::string("Hello there."))
        sum += coverage.mGlyphInfo[static_cast<unsigned char>(c)].mXAdvance;
    EXPECT_FLOAT_EQ(MeasureText(coverage, "Hello there."), sum);
    EXPECT_FLOAT_EQ(MeasureText(coverage, "caf\xC3\xA9"),
                    MeasureText(coverage, "caf") + coverage.mGlyphInfo[0xE9].mXAdvance);
    // A character the font lacks measures the missing glyph, code 0.
    EXPECT_FLOAT_EQ(MeasureText(coverage, "\xE4\xB8\xAD"), coverage.mGlyphInfo[0].mXAdvance);
    EXPECT_FLOAT_EQ(MeasureText(coverage, ""), 0.0f);

    MakeFontOptions missing = Options(false);
    missing.mFacePath = "/nonexistent/face.ttf";
    Font none;
    EXPECT_FALSE(BuildFont(missing, none, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

} // namespace
