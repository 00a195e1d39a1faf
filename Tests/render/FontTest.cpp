// Fonts: the glyph lookup with its two fallbacks, the stored form (members in file order, the pages
// as whole textures, the distance-field switch last) read back equal with its pages counted as font
// textures, the memory footprint and graphics size, and residency without a render thread.

#include "TextureFixture.h"
#include "meta/MetaOperations.h"
#include "render/Font.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryStats.h"
#include "render/StaticRenderResources.h"
#include "resources/HandleObjectInfo.h"
#include "support/F10Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

void ExpectGlyphsEqual(const Font::GlyphInfo& a, const Font::GlyphInfo& b)
{
    EXPECT_EQ(a.mTexturePage, b.mTexturePage);
    EXPECT_EQ(a.mChannel, b.mChannel);
    EXPECT_EQ(std::memcmp(&a.mGlyph, &b.mGlyph, sizeof(a.mGlyph)), 0);
    EXPECT_EQ(a.mWidth, b.mWidth);
    EXPECT_EQ(a.mHeight, b.mHeight);
    EXPECT_EQ(a.mXOffset, b.mXOffset);
    EXPECT_EQ(a.mYOffset, b.mYOffset);
    EXPECT_EQ(a.mXAdvance, b.mXAdvance);
}

TEST(FontGlyphs, LookupFallsBackToCodeZeroThenToTheSharedEmptyGlyph)
{
    std::unique_ptr<Font> font = MakeF10Font();
    // A space stored with an empty rectangle, as outline rasterisers leave it.
    Font::GlyphInfo space = F10Glyph(' ');
    space.mGlyph.right = space.mGlyph.left;
    font->mGlyphInfo[' '] = space;

    // Without a glyph for code 0: the empty glyph, one object for every font.
    const Font::GlyphInfo& missing = font->GetGlyph(0x4E2D);
    EXPECT_EQ(missing.mWidth, -1.0f);
    EXPECT_EQ(missing.mHeight, -1.0f);
    EXPECT_EQ(missing.mXAdvance, -1.0f);
    EXPECT_EQ(missing.mTexturePage, 0);
    EXPECT_EQ(missing.mGlyph.right, 0.0f);
    EXPECT_EQ(&font->GetGlyph(' '), &missing);
    Font other;
    EXPECT_EQ(&other.GetGlyph('A'), &missing);

    EXPECT_EQ(&font->GetGlyph('A'), &font->mGlyphInfo['A']);
    EXPECT_EQ(&font->GetGlyph(0x1F600), &font->mGlyphInfo[0x1F600]);

    // With one, both the missing code and the empty rectangle take it, whatever its rectangle.
    Font::GlyphInfo zero = F10Glyph(0);
    zero.mGlyph = TRect<float>();
    zero.mXAdvance = 7.0f;
    font->mGlyphInfo[0] = zero;
    EXPECT_EQ(&font->GetGlyph(0x4E2D), &font->mGlyphInfo[0]);
    EXPECT_EQ(&font->GetGlyph(' '), &font->mGlyphInfo[0]);
    EXPECT_EQ(font->GetGlyph(0).mXAdvance, 7.0f);
}

TEST(FontGlyphs, TheGlyphTableAnswersAsTheMapAndAStaleOneIsNotUsed)
{
    std::unique_ptr<Font> font = MakeF10Font();
    Font::GlyphInfo space = F10Glyph(' ');
    space.mGlyph.right = space.mGlyph.left;
    font->mGlyphInfo[' '] = space;
    std::vector<const Font::GlyphInfo*> before;
    const uint32_t codes[] = {0, 1, ' ', 'A', '~', 127, 0xE9, 0xFC, 0xFD, 0x20AC, 0x20AD, 0xFFFF, 0x1F600, 0x10FFFF};
    for (uint32_t code : codes)
        before.push_back(&font->GetGlyph(code));
    font->BuildGlyphTable();
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(&font->GetGlyph(codes[i]), before[i]) << codes[i];

    // A glyph for code 0 added after the table was built: the table is stale and the map answers.
    font->mGlyphInfo[0] = F10Glyph(0);
    EXPECT_EQ(&font->GetGlyph(' '), &font->mGlyphInfo[0]);
    EXPECT_EQ(&font->GetGlyph(0x4E2D), &font->mGlyphInfo[0]);
    font->BuildGlyphTable();
    EXPECT_EQ(&font->GetGlyph(' '), &font->mGlyphInfo[0]);
    EXPECT_EQ(&font->GetGlyph('B'), &font->mGlyphInfo['B']);
}

TEST(FontGlyphs, PagesOutsideTheArrayAreNull)
{
    std::unique_ptr<Font> font = MakeF10Font();
    EXPECT_EQ(font->GetTexturePage(0), &font->mTexturePages[0]);
    EXPECT_EQ(font->GetTexturePage(1), nullptr);
    EXPECT_EQ(font->GetTexturePage(-1), nullptr);
}

TEST(FontDescription, MembersAreStoredInFileOrderWithTheDistanceFieldSwitchLast)
{
    MetaClassDescription* d = GetMetaClassDescription<Font>();
    EXPECT_STREQ(d->mpExt, "font");
    EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_RenderResource, 0u);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
        names.emplace_back(m->mpName);
    const std::vector<std::string> expected = {"mName",      "mbUnicode",     "mHeight",
                                               "mBase",      "mWiiScale",     "mFontScale",
                                               "mGlyphInfo", "mTexturePages", "mIsDistanceField"};
    EXPECT_EQ(names, expected);
    using LongGlyphMap = Map<ulong32, Font::GlyphInfo, std::less<ulong32>>;
    EXPECT_STREQ(GetMetaClassDescription<LongGlyphMap>()->GetName().c_str(),
                 "Map<unsignedlong,Font::GlyphInfo,less<unsignedlong>>");
    for (int32_t id : {eMetaOpId_Serialize, eMetaOpId_SerializeComplete, eMetaOpId_HandleObjectSet,
                       eMetaOpId_DeleteObject, eMetaOpId_GetMemorySize})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
}

class FontStoredTest : public TextureFixture
{
protected:
    // F10 with a filled page on the device, ready to be written.
    static std::unique_ptr<Font> StoredF10()
    {
        std::unique_ptr<Font> font = MakeF10Font();
        std::unique_ptr<QXTexture> page = MakeStored(eSurface_RGBA8, 4, 4, 1);
        page->mName = String("F10_page0");
        Fill(*page, 0, Pattern(4 * 4 * 4, 10));
        font->mTexturePages.ClearElements();
        font->mTexturePages.Push(*page);
        font->mWiiScale = 0.25f;
        font->mFontScale = 1.5f;
        font->mIsDistanceField = true;
        return font;
    }
};

TEST_F(FontStoredTest, AWrittenFontReadsBackEqualWithItsPagesCountedAsFontTextures)
{
    std::unique_ptr<Font> font = StoredF10();
    int32_t written = -1;
    const Bytes bytes = WriteObject(*font, &written);
    ASSERT_EQ(written, eMetaOp_Succeed);

    // The source outlives the read: the page streams its pixels from it.
    ByteSource source(bytes);
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    Font read;
    ASSERT_EQ(MetaSerializeObject(&stream, &read, GetMetaClassDescription<Font>()), eMetaOp_Succeed);
    EXPECT_STREQ(read.mName.c_str(), "F10");
    EXPECT_TRUE(read.mbUnicode);
    EXPECT_EQ(read.mHeight, 20.0f);
    EXPECT_EQ(read.mBase, 16.0f);
    EXPECT_EQ(read.mWiiScale, 0.25f);
    EXPECT_EQ(read.mFontScale, 1.5f);
    EXPECT_TRUE(read.mIsDistanceField);
    ASSERT_EQ(read.mGlyphInfo.size(), font->mGlyphInfo.size());
    EXPECT_EQ(&read.GetGlyph('A'), &read.mGlyphInfo['A']); // the table built by the read
    EXPECT_EQ(read.GetGlyph(0x4E2D).mXAdvance, -1.0f);
    for (const auto& [code, glyph] : font->mGlyphInfo)
    {
        ASSERT_EQ(read.mGlyphInfo.count(code), 1u) << code;
        ExpectGlyphsEqual(read.mGlyphInfo[code], glyph);
    }
    ASSERT_EQ(read.mTexturePages.GetSize(), 1);
    QXTexture& page = read.mTexturePages[0];
    EXPECT_EQ(page.mGPUMemory.mCategory, static_cast<uint32_t>(eGPUMemory_FontTexture));
    page.MakeFullyResident();
    EXPECT_STREQ(page.mName.c_str(), "F10_page0");
    EXPECT_EQ(page.mWidth, 4u);
    EXPECT_EQ(page.mHeight, 4u);
    EXPECT_EQ(DeviceBytes(page, 0), Pattern(64, 10));

    EXPECT_EQ(page.mGPUMemory.mCategory, static_cast<uint32_t>(eGPUMemory_FontTexture));
    EXPECT_GT(page.mGPUMemory.mSize, 0u);
    EXPECT_EQ(read.GetGPUMemorySize(), page.mGPUMemory.mSize);
    int32_t reported = -1;
    MetaClassDescription* d = GetMetaClassDescription<Font>();
    EXPECT_EQ(d->GetOperation(eMetaOpId_GetMemorySize)(&read, d, nullptr, &reported), eMetaOp_Succeed);
    EXPECT_EQ(reported, static_cast<int32_t>(page.mGPUMemory.mSize));
}

TEST_F(FontStoredTest, CutShortFontsFailWithoutReadingPastTheirBytes)
{
    std::unique_ptr<Font> font = StoredF10();
    const Bytes bytes = WriteObject(*font);
    ASSERT_GT(bytes.size(), 64u);
    // Every cut inside the glyph table and the page ends the read with a failure.
    for (size_t keep : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 9, bytes.size() - 1})
    {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        Font read;
        EXPECT_NE(ReadObject(cut, read), eMetaOp_Succeed) << keep;
    }
}

TEST_F(FontStoredTest, TheFootprintCountsTheObjectItsGlyphsAndItsPages)
{
    MetaClassDescription* d = GetMetaClassDescription<Font>();
    struct Case
    {
        const char* mName;
        int32_t mGlyphs;
        int32_t mPages;
    };
    for (const Case& c : {Case{"empty.font", 0, 0}, Case{"wide.font", 3000, 2}})
    {
        Font font;
        for (int32_t i = 0; i < c.mGlyphs; ++i)
            font.mGlyphInfo[static_cast<unsigned int>(i)] = F10Glyph(static_cast<uint32_t>(i));
        for (int32_t i = 0; i < c.mPages; ++i)
            font.mTexturePages.AddDefault();
        HandleObjectInfo record(ResourceAddress(Symbol(c.mName), ResourceAddress::eScheme_Memory), d, nullptr, true);
        EXPECT_EQ(d->GetOperation(eMetaOpId_HandleObjectSet)(&font, d, nullptr, &record), eMetaOp_Succeed);
        HandleObjectInfo expected(ResourceAddress(Symbol("expected.font"), ResourceAddress::eScheme_Memory), d, nullptr,
                                  true);
        expected.SetSizeBytes(sizeof(Font) + static_cast<uint64_t>(c.mGlyphs) * sizeof(Font::GlyphInfo) +
                              static_cast<uint64_t>(c.mPages) * sizeof(QXTexture));
        EXPECT_EQ(record.GetSizeKB(), expected.GetSizeKB()) << c.mName;
        EXPECT_EQ(font.GetGPUMemorySize(), 0u) << c.mName;
    }
}

TEST(FontResidency, WithoutARenderThreadNothingIsMarked)
{
    std::unique_ptr<Font> font = MakeF10Font();
    font->RequestResident();
    EXPECT_EQ(font->GetLastUsedFrame(), 0u);
    EXPECT_EQ(font->mTexturePages[0].GetLastUsedFrame(), 0u);
}

TEST(DefaultFont, TheDefaultFontIsLoadedLockedAndLetGo)
{
    ReleaseStaticResourceHandles();
    // Without "default.font" there is no default font.
    LoadDefaultFont();
    EXPECT_EQ(GetDefaultFont(), nullptr);
    ReleaseStaticResourceHandles();

    const Handle<Font> font = CacheFont(MakeF10Font(), "default.font");
    HandleObjectInfo* record = font.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t locks = record->GetLockCount();
    LoadDefaultFont();
    EXPECT_EQ(GetDefaultFont(), font.GetObject());
    EXPECT_STREQ(GetDefaultFont()->mName.c_str(), "F10");
    EXPECT_EQ(record->GetLockCount(), locks + 1);
    LoadDefaultFont(); // again: the lock moves from the record to itself, still one
    EXPECT_EQ(record->GetLockCount(), locks + 1);
    ReleaseStaticResourceHandles();
    EXPECT_EQ(GetDefaultFont(), nullptr);
    EXPECT_EQ(record->GetLockCount(), locks);
}

} // namespace
