// The descriptions of the mesh module's one-word key types, as start-up registration leaves them.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "mesh/MeshKeyTypes.h"
#include "meta/MetaClassDescription.h"

namespace
{
struct DescribedRow
{
    const char* mpName;
    MetaClassDescription* (*mpGet)();
    const char* mpMember;
    int32_t mDefault;
};

const DescribedRow kRows[] = {
    {"CameraFacingTypes", &GetMetaClassDescription<CameraFacingTypes>, "mCameraFacingType", 0},
    {"ZTestFunction", &GetMetaClassDescription<ZTestFunction>, "mZTestType", 4},
};

TEST(MeshKeyTypesTest, EachIsOneInt32MemberWithOperationFourAnsweringSuccess)
{
    for (const DescribedRow& row : kRows)
    {
        SCOPED_TRACE(row.mpName);
        // Registered at start-up: found by name before anything asks for it by type.
        MetaClassDescription* d = FindMetaClassDescription(Symbol(row.mpName));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d, row.mpGet());
        EXPECT_TRUE(d->IsInitialised());
        EXPECT_EQ(std::string(d->GetName().c_str()), row.mpName);
        EXPECT_EQ(d->mClassSize, 4);
        const MetaMemberDescription* member = d->mpFirstMember;
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->mpName, row.mpMember);
        EXPECT_EQ(member->mOffset, 0);
        EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<int32_t>());
        EXPECT_EQ(member->mpNextMember, nullptr);

        MetaOperationFn* four = d->GetOperation(eMetaOpId_NoName4);
        ASSERT_NE(four, nullptr);
        int32_t word = 0;
        EXPECT_EQ(four(&word, d, nullptr, nullptr), eMetaOp_Succeed);
    }
}

// Made through the description, each holds its type's default; copies carry the word.
TEST(MeshKeyTypesTest, ObjectsMadeThroughTheDescriptionHoldTheDefault)
{
    for (const DescribedRow& row : kRows)
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = row.mpGet();
        void* made = d->New();
        ASSERT_NE(made, nullptr);
        int32_t word = -7;
        std::memcpy(&word, made, sizeof(word));
        EXPECT_EQ(word, row.mDefault);
        int32_t source = 9;
        int32_t copy = 0;
        d->CopyConstruct(&copy, &source);
        EXPECT_EQ(copy, 9);
        d->Delete(made);
    }
}
} // namespace
