#include "render/materials/VertexSemantics.h"

#include <gtest/gtest.h>

namespace
{

TEST(VertexSemanticsTest, EachAttributeKindHasItsSemantic)
{
    for (int32_t kind = 0; kind < kVertexSemanticCount; ++kind)
    {
        const VertexSemanticInfo* info = GetVertexSemanticInfo(kind);
        ASSERT_NE(info, nullptr) << kind;
        ASSERT_NE(info->mSemantic, nullptr) << kind;
        EXPECT_GE(info->mIndexCount, 1u) << kind;
    }
    EXPECT_STREQ(GetVertexSemanticInfo(0)->mSemantic, "POSITION");
    EXPECT_EQ(GetVertexSemanticInfo(0)->mIndexCount, 1u);
    EXPECT_STREQ(GetVertexSemanticInfo(4)->mSemantic, "BLENDINDICES");
    EXPECT_STREQ(GetVertexSemanticInfo(6)->mSemantic, "TEXCOORD");
    EXPECT_EQ(GetVertexSemanticInfo(1)->mIndexCount, 2u);
    EXPECT_EQ(GetVertexSemanticInfo(5)->mIndexCount, 2u);
    EXPECT_EQ(GetVertexSemanticInfo(6)->mIndexCount, 8u);
    EXPECT_EQ(GetVertexSemanticInfo(-1), nullptr);
    EXPECT_EQ(GetVertexSemanticInfo(kVertexSemanticCount), nullptr);
}

} // namespace
