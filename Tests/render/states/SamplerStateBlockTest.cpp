#include "render/states/SamplerStateBlock.h"

#include <gtest/gtest.h>

namespace
{

TEST(SamplerStateBlockTest, DefaultWordIsWrapWrapFilteredBlackBorder)
{
    EXPECT_EQ(kDefaultSamplerState, 0x111u);
    EXPECT_EQ(QXSamplerStateBlock().mData, kDefaultSamplerState);
    EXPECT_EQ(QXSamplerStateBlock::GetField(kDefaultSamplerState, eSSField_AddressU), 1u);
    EXPECT_EQ(QXSamplerStateBlock::GetField(kDefaultSamplerState, eSSField_AddressV), 1u);
    EXPECT_EQ(QXSamplerStateBlock::GetField(kDefaultSamplerState, eSSField_Filtered), 1u);
    EXPECT_EQ(QXSamplerStateBlock::GetField(kDefaultSamplerState, eSSField_BorderColor), 0u);
    EXPECT_EQ(QXSamplerStateBlock::GetField(kDefaultSamplerState, eSSField_UnreadFlag), 0u);
}

TEST(SamplerStateBlockTest, FieldsAreMaskedAndMerged)
{
    // A value wider than the filtered bit touches neither neighbour.
    const uint32_t word = QXSamplerStateBlock::SetField(kDefaultSamplerState, eSSField_Filtered, 0xFFFFFFFFu);
    EXPECT_EQ(word, 0x111u);
    const uint32_t white = QXSamplerStateBlock::SetField(0, eSSField_BorderColor, 1);
    EXPECT_EQ(white, 0x200u);
    EXPECT_EQ(QXSamplerStateBlock::SetFieldBits(0, eSSField_UnreadFlag), 0x2000u);
    EXPECT_EQ(QXSamplerStateBlock::SetFieldBits(0, eSSField_AddressV), 0xF0u);
    EXPECT_EQ(QXSamplerStateBlock::Merge(0x111u, 0x2222u, 0x0F0Fu), 0x0212u);
    EXPECT_EQ(QXSamplerStateBlock::Merge(0x111u, 0x2222u, 0u), 0x111u);
}

} // namespace
