// The movie capture settings' description: its two members in order, its defaults when the type
// system makes one, operation 4 answering success without touching the object, and the compressor
// wrapper's names.

#include <gtest/gtest.h>

#include <string>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "render/MovieCaptureInfo.h"

namespace
{
TEST(MovieCaptureInfoTest, TheDescriptionListsTheRateThenTheCompressor)
{
    MetaClassDescription* d = GetMetaClassDescription<MovieCaptureInfo>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "MovieCaptureInfo");
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(MovieCaptureInfo)));
    MetaMemberDescription* fps = d->mpFirstMember;
    ASSERT_NE(fps, nullptr);
    EXPECT_STREQ(fps->mpName, "mFPS");
    EXPECT_EQ(fps->mpMemberDesc, GetMetaClassDescription<int32_t>());
    MetaMemberDescription* compressor = fps->mpNextMember;
    ASSERT_NE(compressor, nullptr);
    EXPECT_STREQ(compressor->mpName, "mCType");
    EXPECT_STREQ(compressor->mpMemberDesc->GetName().c_str(), "MovieCaptureInfo::EnumCompressorType");
    EXPECT_EQ(compressor->mpNextMember, nullptr);
}

TEST(MovieCaptureInfoTest, AMadeOneCapturesThirtyFramesUncompressedAndOperation4LeavesItAlone)
{
    MetaClassDescription* d = GetMetaClassDescription<MovieCaptureInfo>();
    auto* info = static_cast<MovieCaptureInfo*>(d->New());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mFPS, 30);
    EXPECT_EQ(info->mCType.mVal, 1);
    info->mFPS = 24;
    info->mCType.mVal = 4;
    ASSERT_NE(d->GetOperation(eMetaOpId_NoName4), nullptr);
    EXPECT_EQ(PerformMetaOperation(info, d, nullptr, eMetaOpId_NoName4, nullptr, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(info->mFPS, 24);
    EXPECT_EQ(info->mCType.mVal, 4);
    d->Delete(info);
}

TEST(MovieCaptureInfoTest, TheCompressorNamesConvertBothWays)
{
    MetaClassDescription* d = GetMetaClassDescription<MovieCaptureInfo::EnumCompressorType>();
    const struct
    {
        const char* text;
        int32_t value;
    } names[] = {{"Uncompressed", 1}, {"CVID", 2}, {"IV32", 3}, {"MSVC", 4}, {"IV50", 5}};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.text);
        int32_t value = 0;
        String text(name.text);
        EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_FromString, nullptr, &text), eMetaOp_Succeed);
        EXPECT_EQ(value, name.value);
        String back;
        EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &back), eMetaOp_Succeed);
        EXPECT_EQ(std::string(back.c_str()), name.text);
    }
}
} // namespace
