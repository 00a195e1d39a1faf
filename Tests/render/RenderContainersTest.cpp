#include "render/RenderContainers.h"

#include "meta/MetaOperations.h"
#include "render/Rect.h"
#include "render/RenderDefaultRecords.h"
#include "support/MetaStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

class RenderContainersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterRenderContainers();
    }
};

bool MetaEqual(void* a, void* b, MetaClassDescription* type)
{
    MetaOperationEquivalence record{false, b};
    PerformMetaOperation(a, type, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record);
    return record.mbEqual;
}

Font::GlyphInfo MakeGlyph(float base)
{
    Font::GlyphInfo glyph;
    glyph.mTexturePage = 100;
    glyph.mChannel = 200;
    glyph.mGlyph = {base, base + 0.25f, base + 0.5f, base + 0.75f};
    glyph.mWidth = base * 10.0f;
    glyph.mHeight = base * 20.0f;
    glyph.mXOffset = base * 30.0f;
    glyph.mYOffset = base * 40.0f;
    glyph.mXAdvance = base * 50.0f;
    return glyph;
}

TEST(RenderRecordDefaultsTest, GlyphAndDrawRecords)
{
    const Font::GlyphInfo glyph;
    EXPECT_EQ(glyph.mTexturePage, 0u);
    EXPECT_EQ(glyph.mChannel, 0u);
    EXPECT_EQ(glyph.mWidth, -1.0f);
    EXPECT_EQ(glyph.mHeight, -1.0f);
    EXPECT_EQ(glyph.mXOffset, 0.0f);
    EXPECT_EQ(glyph.mYOffset, 0.0f);
    EXPECT_EQ(glyph.mXAdvance, -1.0f);
    EXPECT_TRUE(glyph.IsMissing());
    EXPECT_FALSE(MakeGlyph(1.0f).IsMissing());

    const ObjectRenderValues object;
    EXPECT_TRUE(object.mPrevMatrixA.IsIdentity(0.0001f));
    EXPECT_TRUE(object.mPrevMatrixB.IsIdentity(0.0001f));
    EXPECT_EQ(object.mDiffuseColor[0], 0.0f);
    EXPECT_EQ(object.mDiffuseColorW, 1.0f);
    EXPECT_EQ(object.mAlpha, 1.0f); // opaque by default
    EXPECT_EQ(object.mReflectionColorW, 1.0f);
    EXPECT_EQ(object.mReflectionIntensity, 0.0f);
    EXPECT_EQ(object.mStencilMask, 0u);

    const CameraViewValues camera;
    EXPECT_EQ(camera.mViewport.mWidth, 0);
    EXPECT_EQ(camera.mViewport.mMinDepth, 0.0f);
    EXPECT_EQ(camera.mViewport.mMaxDepth, 1.0f);
    EXPECT_TRUE(camera.mView.IsIdentity(0.0001f));
    EXPECT_TRUE(camera.mPrevView.IsIdentity(0.0001f));
    EXPECT_TRUE(camera.mProjection.IsIdentity(0.0001f));
    EXPECT_FLOAT_EQ(camera.mAspect, 1.7777778f);
    EXPECT_EQ(camera.mPositionW, 1.0f);
    EXPECT_EQ(camera.mNearClip, 0.0f);
    EXPECT_EQ(camera.mClipPlaneCount, 0u);
}

TEST_F(RenderContainersTest, DescriptionsAreNamedAsStored)
{
    using ToonMap = Map<int, QXTexture*, std::less<int>>;
    using GlyphMap = Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>;
    EXPECT_STREQ(GetMetaClassDescription<ToonMap>()->GetName().c_str(), "Map<int,QXTexture*__ptr64,less<int>>");
    EXPECT_STREQ(GetMetaClassDescription<GlyphMap>()->GetName().c_str(),
                 "Map<unsignedint,Font::GlyphInfo,less<unsignedint>>");
    EXPECT_STREQ(GetMetaClassDescription<DCArray<QXToonGradientRegion>>()->GetName().c_str(),
                 "DCArray<QXToonGradientRegion>");
    MetaClassDescription* rect = GetMetaClassDescription<Rect>();
    ASSERT_NE(rect->mpFirstMember, nullptr);
    const char* order[] = {"left", "right", "top", "bottom"};
    const int64_t offsets[] = {0, 8, 4, 12};
    int i = 0;
    for (MetaMemberDescription* m = rect->mpFirstMember; m != nullptr; m = m->mpNextMember, ++i)
    {
        ASSERT_LT(i, 4);
        EXPECT_STREQ(m->mpName, order[i]);
        EXPECT_EQ(m->mOffset, offsets[i]);
    }
    EXPECT_EQ(i, 4);
}

TEST_F(RenderContainersTest, GlyphTableWritesAndReadsBack)
{
    using GlyphMap = Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>;
    GlyphMap glyphs;
    glyphs[65] = MakeGlyph(1.0f);
    glyphs[0x263A] = MakeGlyph(2.0f);
    int32_t result = -1;
    const Bytes bytes = WriteObject(glyphs, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    GlyphMap back;
    ASSERT_EQ(ReadObject(bytes, back), eMetaOp_Succeed);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0x263A].mXAdvance, 100.0f);
    EXPECT_EQ(back[65].mGlyph.bottom, 1.75f);
    EXPECT_TRUE(MetaEqual(&glyphs, &back, GetMetaClassDescription<GlyphMap>()));
    back[65].mWidth = 3.0f;
    EXPECT_FALSE(MetaEqual(&glyphs, &back, GetMetaClassDescription<GlyphMap>()));
}

TEST_F(RenderContainersTest, RepeatedGlyphKeyReadsIntoTheExistingEntry)
{
    using GlyphMap = Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>;
    GlyphMap glyphs;
    glyphs[5] = MakeGlyph(1.0f);
    glyphs[6] = MakeGlyph(2.0f);
    Bytes bytes = WriteObject(glyphs);
    // The only 32-bit 6 in the stream is the second key: make it a second 5.
    const uint8_t six[4] = {6, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), six, six + 4);
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), six, six + 4), bytes.end());
    *at = 5;
    GlyphMap back;
    ASSERT_EQ(ReadObject(bytes, back), eMetaOp_Succeed);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[5].mXAdvance, 100.0f); // the second value
}

TEST_F(RenderContainersTest, ToonMapAndGradientBandsRoundTrip)
{
    DCArray<QXToonGradientRegion> bands;
    QXToonGradientRegion band;
    band.mColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
    band.mSize = 0.5f;
    band.mGradientSize = 0.125f;
    bands.Push(band);
    bands.AddDefault();
    const Bytes bytes = WriteObject(bands);
    DCArray<QXToonGradientRegion> back;
    ASSERT_EQ(ReadObject(bytes, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mSize, 2);
    EXPECT_EQ(back[0].mColor.g, 0.2f);
    EXPECT_EQ(back[0].mGradientSize, 0.125f);

    // A count beyond what the stream holds fails and reads nothing past the bytes.
    Bytes cut = bytes;
    cut.resize(cut.size() - 8);
    DCArray<QXToonGradientRegion> partial;
    EXPECT_NE(ReadObject(cut, partial), eMetaOp_Succeed);

    Map<int, QXTexture*, std::less<int>> toon;
    QXTexture texture;
    toon[4] = &texture;
    Map<int, QXTexture*, std::less<int>> other;
    MetaClassDescription* type = GetMetaClassDescription<Map<int, QXTexture*, std::less<int>>>();
    EXPECT_FALSE(MetaEqual(&toon, &other, type));
    other[4] = &texture;
    EXPECT_TRUE(MetaEqual(&toon, &other, type));
}

} // namespace
