// Matrix4 in streams: its sixteen floats in memory order, with no size block, alone or as a member.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "core/math/Matrix4.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "support/MetaStreamTestSupport.h"

// A record holding a matrix between two numbers.
struct MatrixHolderRecord
{
    int32_t mBefore = 0;
    Matrix4 mMatrix;
    int32_t mAfter = 0;
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<MatrixHolderRecord>)
{
    return "MatrixHolderRecord";
}

namespace
{
void DescribeMatrixHolderRecord(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<MatrixHolderRecord>(d, "MatrixHolderRecord");
    AddMemberRows(d, sMembers,
                  {{"mBefore", offsetof(MatrixHolderRecord, mBefore), &GetMetaClassDescription<int32_t>},
                   {"mMatrix", offsetof(MatrixHolderRecord, mMatrix), &GetMetaClassDescription<Matrix4>},
                   {"mAfter", offsetof(MatrixHolderRecord, mAfter), &GetMetaClassDescription<int32_t>}});
}
} // namespace

META_DESCRIPTION_GETTER(MatrixHolderRecord, &DescribeMatrixHolderRecord)

namespace
{
Matrix4 CountingMatrix()
{
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(r * 4 + c) + 0.25f;
    }
    return m;
}

Bytes MatrixBytes(const Matrix4& m)
{
    Bytes bytes(sizeof(float) * 16);
    std::memcpy(bytes.data(), &m.m[0][0], bytes.size());
    return bytes;
}

class Matrix4SerializeTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(Matrix4SerializeTest, DescribedWithNoMembersNoSizeBlockAndTheStreamLayersSerialiser)
{
    MetaClassDescription* d = GetMetaClassDescription<Matrix4>();
    EXPECT_EQ(std::string(d->GetName().c_str()), "Matrix4");
    EXPECT_EQ(d->mpFirstMember, nullptr);
    EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_NoSizeBlock, 0u);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(float) * 16));
    EXPECT_NE(d->GetOperation(eMetaOpId_Serialize), nullptr);
}

TEST_F(Matrix4SerializeTest, AMatrixIsItsSixteenFloatsInMemoryOrderAndReadsBack)
{
    Matrix4 written = CountingMatrix();
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(stream), MatrixBytes(written));

    Matrix4 read;
    EXPECT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    EXPECT_EQ(read, written);
}

TEST_F(Matrix4SerializeTest, AMatrixMemberIsWrittenWithoutASizeBlock)
{
    MatrixHolderRecord written;
    written.mBefore = 7;
    written.mMatrix = CountingMatrix();
    written.mAfter = -3;
    const Bytes stream = WriteObject(written);
    // The numbers and the matrix follow each other with no size block between them.
    const Bytes expected =
        ByteWriter().U32(7).Append(MatrixBytes(written.mMatrix)).U32(static_cast<uint32_t>(-3)).mBytes;
    EXPECT_EQ(DefaultSection(stream), expected);

    MatrixHolderRecord read;
    EXPECT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    EXPECT_EQ(read.mBefore, 7);
    EXPECT_EQ(read.mMatrix, written.mMatrix);
    EXPECT_EQ(read.mAfter, -3);
}
} // namespace
