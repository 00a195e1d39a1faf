#include "core/hashing/Fnv1Hash32.h"
#include "render/states/BlendModes.h"
#include "render/states/RenderStateBlock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

uint32_t StateField(const QXRenderStateBlock& block, uint32_t field)
{
    return QXRenderStateBlock::GetField(block, field);
}

TEST(RenderStateBlockTest, DefaultBlockHoldsItsWordsAndReadsBackItsFields)
{
    const QXRenderStateBlock block;
    EXPECT_EQ(block.mData[0], 0x04000058u);
    EXPECT_EQ(block.mData[1], 0x000000F0u);
    EXPECT_EQ(block.mData[2], 0x80000000u);
    EXPECT_EQ(kDefaultRenderStateBlock, block);
    EXPECT_EQ(StateField(block, eRSField_DepthFunc), 3u);
    EXPECT_EQ(StateField(block, eRSField_CullMode), 1u);
    EXPECT_EQ(StateField(block, eRSField_SrcBlend), 1u);
    EXPECT_EQ(StateField(block, eRSField_ColorWriteMask), 15u);
    EXPECT_EQ(StateField(block, eRSField_DepthClip), 1u);
    EXPECT_EQ(StateField(block, eRSField_Blend), 0u);
    EXPECT_FALSE(QXRenderStateBlock::UsesDepthStencil(block));
}

// The layout the widths give: fields in index order, none overlapping, a word change only where a
// field would pass bit 32, and 92 bits in all.
TEST(RenderStateBlockTest, LayoutPlacesFieldsInOrderWithoutOverlap)
{
    const RenderStateLayoutTable& layout = QXRenderStateBlock::GetLayout();
    uint32_t used[3] = {0, 0, 0};
    uint32_t bits = 0;
    for (uint32_t field = 0; field < eRSField_Count; ++field)
    {
        SCOPED_TRACE(field);
        const RenderStateFieldLayout& f = layout.mFields[field];
        const uint32_t width = kRenderStateFieldWidths[field];
        ASSERT_LT(f.mWord, 3u);
        EXPECT_EQ(f.mMask >> f.mShift, (1u << width) - 1u);
        EXPECT_EQ(used[f.mWord] & f.mMask, 0u);
        used[f.mWord] |= f.mMask;
        bits += width;
        if (field > 0)
        {
            const RenderStateFieldLayout& prev = layout.mFields[field - 1];
            const uint32_t prevEnd = prev.mShift + kRenderStateFieldWidths[field - 1];
            if (f.mWord == prev.mWord)
                EXPECT_EQ(f.mShift, prevEnd);
            else
                EXPECT_TRUE(f.mWord == prev.mWord + 1 && f.mShift == 0 && prevEnd + width > 32);
        }
    }
    EXPECT_EQ(bits, 92u);
    // Rows the layout is known by: the colour destination factor starts word 1, the stencil
    // comparison word 2, depth clipping is the top bit of word 2.
    EXPECT_EQ(layout.mFields[12].mWord, 0u);
    EXPECT_EQ(layout.mFields[12].mShift, 26u);
    EXPECT_EQ(layout.mFields[13].mWord, 1u);
    EXPECT_EQ(layout.mFields[13].mShift, 0u);
    EXPECT_EQ(layout.mFields[22].mShift, 27u);
    EXPECT_EQ(layout.mFields[23].mWord, 2u);
    EXPECT_EQ(layout.mFields[23].mShift, 0u);
    EXPECT_EQ(layout.mFields[31].mMask, 0x80000000u);
}

// A value wider than its field (a comparison code of 0 minus one) changes only that field.
TEST(RenderStateBlockTest, SetFieldMasksTheValueToTheFieldWidth)
{
    const QXRenderStateBlock before;
    QXRenderStateBlock block = before;
    QXRenderStateBlock::SetField(block, eRSField_DepthFunc, static_cast<uint32_t>(-1));
    EXPECT_EQ(StateField(block, eRSField_DepthFunc), 7u);
    for (uint32_t field = 0; field < eRSField_Count; ++field)
    {
        if (field != eRSField_DepthFunc)
        {
            EXPECT_EQ(StateField(block, field), StateField(before, field)) << "field " << field;
        }
    }
    QXRenderStateBlock::SetField(block, eRSField_StencilRef, 0x1FF);
    EXPECT_EQ(StateField(block, eRSField_StencilRef), 0xFFu);
    EXPECT_EQ(StateField(block, eRSField_StencilReadMask), 0u);
    EXPECT_EQ(StateField(block, eRSField_StencilFunc), 0u);
}

TEST(RenderStateBlockTest, FieldBitsSetAndClearOneFieldEach)
{
    QXRenderStateBlock block(0, 0, 0);
    for (uint32_t field = 0; field < eRSField_Count; ++field)
    {
        SCOPED_TRACE(field);
        QXRenderStateBlock::SetFieldBits(block, field);
        EXPECT_EQ(StateField(block, field), (1u << kRenderStateFieldWidths[field]) - 1u);
        QXRenderStateBlock::ClearFieldBits(block, field);
        EXPECT_EQ(block, QXRenderStateBlock(0, 0, 0));
    }
}

TEST(RenderStateBlockTest, MergeTakesMaskedBitsFromValues)
{
    const QXRenderStateBlock base(0x11111111u, 0x22222222u, 0x33333333u);
    const QXRenderStateBlock values(0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu);
    EXPECT_EQ(QXRenderStateBlock::Merge(base, values, QXRenderStateBlock(0, 0, 0)), base);
    EXPECT_EQ(QXRenderStateBlock::Merge(base, values, QXRenderStateBlock(~0u, ~0u, ~0u)), values);
    EXPECT_EQ(QXRenderStateBlock::Merge(base, values, QXRenderStateBlock(0xFFFF0000u, 0x0000FFFFu, 0xF0F0F0F0u)),
              QXRenderStateBlock(0xAAAA1111u, 0x2222BBBBu, 0xC3C3C3C3u));
}

TEST(RenderStateBlockTest, DepthStencilUseFollowsDepthTestWriteAndStencil)
{
    for (uint32_t field : {eRSField_DepthTest, eRSField_DepthWrite, eRSField_Stencil})
    {
        QXRenderStateBlock block;
        QXRenderStateBlock::SetField(block, field, 1);
        EXPECT_TRUE(QXRenderStateBlock::UsesDepthStencil(block)) << field;
    }
    QXRenderStateBlock other;
    QXRenderStateBlock::SetField(other, eRSField_DepthFunc, eRSCompare_Always);
    QXRenderStateBlock::SetField(other, eRSField_StencilWriteMask, 0xFF);
    EXPECT_FALSE(QXRenderStateBlock::UsesDepthStencil(other));
}

struct BlendModeCase
{
    int32_t mMode;
    const char* mpName;
    uint32_t mBlend, mOp, mSrc, mDest;
    uint32_t mAlphaTest, mAlphaFunc; // the alpha test when allowed
    uint32_t mFeatures;
};

// Fields 11 to 13 start from values no row writes, so rows that do not blend show them untouched.
constexpr uint32_t kUntouchedOp = 7, kUntouchedFactor = 15;

const BlendModeCase kBlendModeCases[] = {
    {-1, "Default", 0, kUntouchedOp, kUntouchedFactor, kUntouchedFactor, 0, 0, 0},
    {1, "Alpha", 1, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha, 0, 0, kBlendModeFeature_VarAlpha},
    {2, "Alpha Alpha Test", 1, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha, 1, eRSCompare_Greater,
     kBlendModeFeature_AlphaTest | kBlendModeFeature_VarAlpha},
    {3, "Alpha Test", 0, kUntouchedOp, kUntouchedFactor, kUntouchedFactor, 1, eRSCompare_Greater,
     kBlendModeFeature_AlphaTest},
    {4, "Inverse Alpha Test", 0, kUntouchedOp, kUntouchedFactor, kUntouchedFactor, 1, eRSCompare_LessEqual,
     kBlendModeFeature_AlphaTest},
    {7, "Inverse Multiply", 1, eRSBlendOp_Add, eRSBlend_Zero, eRSBlend_InvSrcColor, 0, 0, 0},
    {9, "Alpha Subtract", 1, eRSBlendOp_RevSubtract, eRSBlend_SrcAlpha, eRSBlend_One, 0, 0, kBlendModeFeature_VarAlpha},
    // Tests alpha but asks for no ALPHA_TEST feature: kept as programs are keyed.
    {10, "Alpha Inverse Alpha Test", 1, eRSBlendOp_Add, eRSBlend_SrcAlpha, eRSBlend_InvSrcAlpha, 1,
     eRSCompare_LessEqual, kBlendModeFeature_VarAlpha},
    {14, "Multiply Inverse Alpha Test", 1, eRSBlendOp_Add, eRSBlend_DestColor, eRSBlend_Zero, 1, eRSCompare_LessEqual,
     kBlendModeFeature_AlphaTest},
    {15, nullptr, 0, kUntouchedOp, kUntouchedFactor, kUntouchedFactor, 0, 0, 0},
    {100, nullptr, 0, kUntouchedOp, kUntouchedFactor, kUntouchedFactor, 0, 0, 0},
};

QXRenderStateBlock BlockWithUntouchedBlendFields()
{
    QXRenderStateBlock block;
    QXRenderStateBlock::SetField(block, eRSField_Blend, 1);
    QXRenderStateBlock::SetField(block, eRSField_BlendOp, kUntouchedOp);
    QXRenderStateBlock::SetField(block, eRSField_SrcBlend, kUntouchedFactor);
    QXRenderStateBlock::SetField(block, eRSField_DestBlend, kUntouchedFactor);
    QXRenderStateBlock::SetField(block, eRSField_AlphaTest, 1);
    QXRenderStateBlock::SetField(block, eRSField_AlphaTestFunc, eRSCompare_Never);
    QXRenderStateBlock::SetField(block, eRSField_AlphaTestRef, 9);
    return block;
}

TEST(RenderStateBlockTest, BlendModesWriteTheirRows)
{
    for (const BlendModeCase& c : kBlendModeCases)
    {
        SCOPED_TRACE(c.mMode);
        if (c.mpName)
            EXPECT_STREQ(GetBlendModeName(c.mMode), c.mpName);
        else
            EXPECT_EQ(GetBlendModeName(c.mMode), nullptr);

        QXRenderStateBlock block = BlockWithUntouchedBlendFields();
        QXRenderStateBlock::SetBlendMode(block, c.mMode, true);
        EXPECT_EQ(StateField(block, eRSField_Blend), c.mBlend);
        EXPECT_EQ(StateField(block, eRSField_BlendOp), c.mOp);
        EXPECT_EQ(StateField(block, eRSField_SrcBlend), c.mSrc);
        EXPECT_EQ(StateField(block, eRSField_DestBlend), c.mDest);
        EXPECT_EQ(StateField(block, eRSField_ColorWriteMask), 15u);
        EXPECT_EQ(StateField(block, eRSField_AlphaTest), c.mAlphaTest);
        // Without an alpha test the comparison and reference keep their values.
        EXPECT_EQ(StateField(block, eRSField_AlphaTestFunc), c.mAlphaTest ? c.mAlphaFunc : eRSCompare_Never);
        EXPECT_EQ(StateField(block, eRSField_AlphaTestRef), c.mAlphaTest ? 127u : 9u);

        uint32_t dynamicWord = 0x1;
        SetBlendModePassFlags(c.mMode, dynamicWord);
        EXPECT_EQ(dynamicWord, 0x1u | c.mFeatures);
    }
}

TEST(RenderStateBlockTest, AlphaTestNeverTurnsOnWhenNotAllowed)
{
    for (int32_t mode = -2; mode <= 16; ++mode)
    {
        QXRenderStateBlock block = BlockWithUntouchedBlendFields();
        QXRenderStateBlock::SetBlendMode(block, mode, false);
        EXPECT_EQ(StateField(block, eRSField_AlphaTest), 0u) << mode;
        EXPECT_EQ(StateField(block, eRSField_AlphaTestRef), 9u) << mode;
    }
}

TEST(RenderStateBlockTest, TranslucentCounterparts)
{
    const int32_t cases[][2] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 10}, {5, 8}, {6, 6}, {14, 14}, {99, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(GetTranslucentBlendMode(c[0]), c[1]) << c[0];
}

} // namespace

namespace
{

// The widths enter as four bytes each, most significant first, zero bytes included.
TEST(RenderStateLayoutHashTest, WidthsEnterAsBigEndianWords)
{
    Fnv1Hash32 hash;
    HashRenderStateLayout(hash);
    Fnv1Hash32 bytes;
    for (uint8_t width : kRenderStateFieldWidths)
    {
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(0), width})
            bytes.AddByte(b);
    }
    EXPECT_EQ(hash.mValue, bytes.mValue);
    EXPECT_EQ(hash.mValue, 0x0122E9C3u); // computed apart from the engine over the same 128 bytes
}

} // namespace
