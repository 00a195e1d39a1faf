// Arrays of textures by value (a font's glyph pages): elements are copied with their surfaces, set
// and removed through the texture's assignment, compared by count first, and stored element by
// element.

#include "TextureFixture.h"
#include "meta/MetaOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class TextureArrayTest : public TextureFixture
{
protected:
    // A 4 x 4 RGBA8 page of one mip filled from the seed.
    static std::unique_ptr<QXTexture> Page(uint32_t seed)
    {
        std::unique_ptr<QXTexture> page = MakeStored(eSurface_RGBA8, 4, 4, 1);
        page->mName = String(("page" + std::to_string(seed)).c_str());
        Fill(*page, 0, Pattern(4 * 4 * 4, seed));
        return page;
    }

    static bool MetaEqual(void* a, void* b, MetaClassDescription* type)
    {
        MetaOperationEquivalence record{false, b};
        PerformMetaOperation(a, type, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record);
        return record.mbEqual;
    }
};

TEST_F(TextureArrayTest, ElementsAreCopiedSetAndRemovedWithTheirSurfaces)
{
    const std::unique_ptr<QXTexture> first = Page(1);
    const std::unique_ptr<QXTexture> second = Page(2);
    DCArray<QXTexture> pages;
    pages.Push(*first);
    pages.Push(*second);
    ASSERT_EQ(pages.GetSize(), 2);
    EXPECT_EQ(DeviceBytes(pages[0], 0), Pattern(64, 1));
    EXPECT_EQ(DeviceBytes(pages[1], 0), Pattern(64, 2));
    EXPECT_NE(pages[0].GetD3DTexture(), first->GetD3DTexture()); // a copy owns its own surfaces

    DCArray<QXTexture> copy(pages);
    ASSERT_EQ(copy.GetSize(), 2);
    EXPECT_STREQ(copy[1].mName.c_str(), "page2");
    EXPECT_EQ(DeviceBytes(copy[1], 0), Pattern(64, 2));
    EXPECT_NE(copy[1].GetD3DTexture(), pages[1].GetD3DTexture());

    // Removing the first moves the second down through assignment.
    pages.RemoveElement(0);
    ASSERT_EQ(pages.GetSize(), 1);
    EXPECT_STREQ(pages[0].mName.c_str(), "page2");
    EXPECT_EQ(DeviceBytes(pages[0], 0), Pattern(64, 2));
    // Assigning an empty texture leaves an empty one, not the old surfaces.
    pages[0] = QXTexture();
    EXPECT_EQ(pages[0].GetD3DTexture(), nullptr);
}

TEST_F(TextureArrayTest, ArraysOfDifferentCountsAreUnequal)
{
    DCArray<QXTexture> one;
    DCArray<QXTexture> none;
    one.Push(*Page(3));
    MetaClassDescription* type = GetMetaClassDescription<DCArray<QXTexture>>();
    EXPECT_STREQ(type->GetName().c_str(), "DCArray<QXTexture>");
    EXPECT_FALSE(MetaEqual(&one, &none, type));
    EXPECT_FALSE(MetaEqual(&none, &one, type));
    EXPECT_TRUE(MetaEqual(&none, &none, type));
}

TEST_F(TextureArrayTest, PagesAreStoredElementByElementAndReadBack)
{
    DCArray<QXTexture> pages;
    pages.Push(*Page(4));
    pages.Push(*Page(5));
    int32_t result = -1;
    const Bytes stored = WriteObject(pages, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    ByteSource source(stored);
    MetaStream stream;
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    DCArray<QXTexture> back;
    ASSERT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<DCArray<QXTexture>>()), eMetaOp_Succeed);
    ASSERT_EQ(back.GetSize(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(std::string(back[i].mName.c_str()), "page" + std::to_string(4 + i));
        back[i].MakeFullyResident();
        EXPECT_EQ(DeviceBytes(back[i], 0), Pattern(64, static_cast<uint32_t>(4 + i))) << i;
    }
}
} // namespace
