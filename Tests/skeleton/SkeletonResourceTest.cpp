// The skeleton resource: serial numbers, lookups, closing joint sets and subsets, rest data, group
// lists, axis ranges, and the stored form with the links a load refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkeletonTestSupport.h"
#include "meta/MetaOperations.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using skeletontest::AddChain;
using skeletontest::AddJoints;

TEST(SkeletonResourceTest, SerialNumbersCountUpCopiesKeepTheirsAndSubsetsTakeNew)
{
    Skeleton first;
    Skeleton second;
    EXPECT_EQ(second.GetSerialNumber(), first.GetSerialNumber() + 1);
    EXPECT_NE(first.GetSerialNumber(), 0);
    AddChain(first);
    Skeleton copy(first);
    EXPECT_EQ(copy.GetSerialNumber(), first.GetSerialNumber());
    Skeleton assigned;
    assigned = first;
    EXPECT_EQ(assigned.GetSerialNumber(), first.GetSerialNumber());
    Set<Symbol> names;
    names.insert(Symbol("root"));
    std::unique_ptr<Skeleton> subset = Skeleton::CreateSubset(first, names);
    EXPECT_NE(subset->GetSerialNumber(), first.GetSerialNumber());
    EXPECT_NE(subset->GetSerialNumber(), 0);
}

TEST(SkeletonResourceTest, TheSerialAfterMinusOneIsOneNeverZero)
{
    PoseSkeleton::RestartSerialsAt(0xFFFFFFFFu);
    Skeleton last;
    Skeleton wrapped;
    EXPECT_EQ(last.GetSerialNumber(), -1);
    EXPECT_EQ(wrapped.GetSerialNumber(), 1);
}

TEST(SkeletonResourceTest, LookupsAnswerTheFirstMatchOrMinusOne)
{
    Skeleton skeleton;
    AddJoints(skeleton, {{"root", -1, Vector3()}, {"twin", 0, Vector3()}, {"twin", 0, Vector3()}});
    EXPECT_EQ(skeleton.FindEntryIndex(Symbol("twin")), 1);
    EXPECT_EQ(skeleton.FindEntryIndex(Symbol("nobody")), -1);
    const struct
    {
        int32_t index;
        int32_t parent;
    } cases[] = {{-1, -1}, {0, -1}, {2, 0}, {3, -1}, {1000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(skeleton.GetParentIndex(c.index), c.parent) << c.index;
}

TEST(SkeletonResourceTest, ClosingAJointSetAddsAncestorsAndMirrorsAndTheSubsetRenumbers)
{
    Skeleton skeleton;
    AddJoints(skeleton, {{"root", -1, Vector3()},
                         {"spine", 0, Vector3()},
                         {"armL", 1, Vector3(), Quaternion(), 4},
                         {"handL", 2, Vector3()},
                         {"armR", 1, Vector3(), Quaternion(), 2},
                         {"head", 1, Vector3()}});
    Set<Symbol> names;
    names.insert(Symbol("handL"));
    skeleton.CloseJointSet(names);
    EXPECT_EQ(names.size(), 5u);
    for (const char* name : {"root", "spine", "armL", "handL", "armR"})
        EXPECT_NE(names.find(Symbol(name)), names.end()) << name;
    EXPECT_EQ(names.find(Symbol("head")), names.end());

    names.erase(Symbol("spine"));
    std::unique_ptr<Skeleton> subset = Skeleton::CreateSubset(skeleton, names);
    ASSERT_EQ(subset->GetEntryCount(), 4);
    const struct
    {
        const char* name;
        int32_t parent;
        int32_t mirror;
        int32_t source;
    } expected[] = {{"root", -1, -1, 0}, {"armL", -1, 3, 2}, {"handL", 1, -1, 3}, {"armR", -1, 1, 4}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(subset->GetEntry(i).mJointName, Symbol(expected[i].name)) << i;
        EXPECT_EQ(subset->GetEntry(i).mParentIndex, expected[i].parent) << i;
        EXPECT_EQ(subset->GetEntry(i).mMirrorBoneIndex, expected[i].mirror) << i;
        EXPECT_EQ(subset->mSourceJointIndices[static_cast<size_t>(i)], expected[i].source) << i;
    }
    EXPECT_EQ(subset->mpSourceSkeleton, &skeleton);
    EXPECT_EQ(subset->GetBaseIndices(), subset->mSourceJointIndices.data());
    EXPECT_TRUE(subset->mResourceGroups.empty());

    EXPECT_EQ(Skeleton::CreateSubset(skeleton, Set<Symbol>())->GetEntryCount(), 0);
}

TEST(SkeletonResourceTest, RestDataComposesParentsAndMeasuresBones)
{
    Quaternion quarterZ;
    quarterZ.SetEuler(0.0f, 0.0f, 1.5707964f);
    Skeleton skeleton;
    AddJoints(skeleton,
              {{"root", -1, Vector3(0, 1, 0), quarterZ}, {"arm", 0, Vector3(2, 0, 0)}, {"tip", 1, Vector3(0, 0, 0)}});
    skeleton.ComputeRestData();
    ASSERT_TRUE(skeleton.mbRestDataComputed);
    const Skeleton::Entry& arm = skeleton.GetEntry(1);
    const Vector3 armRest = RotateVector(Vector3(2, 0, 0), quarterZ) + Vector3(0, 1, 0);
    EXPECT_NEAR(arm.mRestXform.mTrans.x, armRest.x, 1e-5f);
    EXPECT_NEAR(arm.mRestXform.mTrans.y, armRest.y, 1e-5f);
    EXPECT_FLOAT_EQ(arm.mBoneLength, 2.0f);
    EXPECT_NEAR(arm.mRestBoneVector.x, 2.0f, 1e-6f);
    // Unit animation scale: nothing to turn.
    EXPECT_EQ(arm.mTranslationFrame, Quaternion());
    const Skeleton::Entry& tip = skeleton.GetEntry(2);
    EXPECT_EQ(tip.mBoneLength, 0.0f);
    EXPECT_EQ(tip.mRestBoneVector, Vector3());
    EXPECT_NEAR(tip.mRestXform.mTrans.y, armRest.y, 1e-5f);

    // Derived data is computed once.
    skeleton.mEntries[1].mLocalPos = Vector3(5, 0, 0);
    skeleton.ComputeRestData();
    EXPECT_FLOAT_EQ(skeleton.GetEntry(1).mBoneLength, 2.0f);
}

TEST(SkeletonResourceTest, TheTranslationFrameTurnsScaledDirectionsOntoTheBone)
{
    const struct
    {
        Vector3 scale;
        Vector3 pos;
    } cases[] = {
        {Vector3(2, 1, 1), Vector3(1, 1, 0)},
        {Vector3(1, 0.5f, 3), Vector3(0.3f, -1, 2)},
        // A zero component counts as 1.
        {Vector3(0, 2, 1), Vector3(1, 1, 1)},
    };
    for (const auto& c : cases)
    {
        Skeleton skeleton;
        AddJoints(skeleton, {{"root", -1, Vector3()}, {"bone", 0, c.pos}});
        skeleton.mEntries[1].mAnimTranslationScale = c.scale;
        skeleton.ComputeRestData();
        const Quaternion& frame = skeleton.GetEntry(1).mTranslationFrame;
        Vector3 u = c.pos;
        u.Normalize();
        const Vector3 divisor(c.scale.x == 0 ? 1 : c.scale.x, c.scale.y == 0 ? 1 : c.scale.y, c.scale.z);
        Vector3 w(u.x / divisor.x, u.y / divisor.y, u.z / divisor.z);
        w.Normalize();
        const Vector3 turned = RotateVector(w, frame);
        EXPECT_NEAR(turned.x, u.x, 1e-4f);
        EXPECT_NEAR(turned.y, u.y, 1e-4f);
        EXPECT_NEAR(turned.z, u.z, 1e-4f);
        EXPECT_NEAR(frame.LengthSquared(), 1.0f, 1e-5f);
    }
}

TEST(SkeletonResourceTest, AxisRangesAreStoredInOrder)
{
    BoneContraints constraints;
    EXPECT_EQ(constraints.mBoneType, BoneContraints::eBoneType_Ball);
    constraints.SetAxisRange(1, 2.0f, -1.0f);
    constraints.SetAxisRange(3, 5.0f, 6.0f);
    EXPECT_EQ(constraints.mAxisRange[1].min, -1.0f);
    EXPECT_EQ(constraints.mAxisRange[1].max, 2.0f);
    for (int axis : {0, 2})
    {
        EXPECT_EQ(constraints.mAxisRange[axis].min, -3.1415927f);
        EXPECT_EQ(constraints.mAxisRange[axis].max, 3.1415927f);
    }
}

TEST(SkeletonResourceTest, ResourceGroupsListJointsInAscendingOrder)
{
    Skeleton skeleton;
    AddChain(skeleton);
    skeleton.mEntries[2].mResourceGroupMembership[String("upper")] = 0.5f;
    skeleton.mEntries[0].mResourceGroupMembership[String("upper")] = 1.0f;
    skeleton.mEntries[3].mResourceGroupMembership[String("hands")] = 0.25f;
    skeleton.BuildResourceGroups();
    ASSERT_EQ(skeleton.mResourceGroups.size(), 2u);
    const auto& upper = skeleton.mResourceGroups[Symbol("upper")];
    ASSERT_EQ(upper.size(), 2u);
    EXPECT_EQ(upper[0].mJoint, 0);
    EXPECT_EQ(upper[1].mJoint, 2);
    EXPECT_EQ(upper[1].mWeight, 0.5f);
    float membership = 0.0f;
    EXPECT_TRUE(skeleton.GetGroupMembership(3, String("hands"), membership));
    EXPECT_EQ(membership, 0.25f);
    EXPECT_FALSE(skeleton.GetGroupMembership(1, String("hands"), membership));
}

class SkeletonStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(SkeletonStreamTest, TheEntriesRoundTripWithoutDerivedData)
{
    Skeleton written;
    AddJoints(written, {{"root", -1, Vector3(0, 1, 0)}, {"arm", 0, Vector3(3, 0, 4), Quaternion(0, 0.6f, 0, 0.8f)}});
    Skeleton::Entry& arm = written.mEntries[1];
    arm.mMirrorBoneName = Symbol("root");
    arm.mMirrorBoneIndex = 0;
    arm.mAnimTranslationScale = Vector3(2, 2, 2);
    arm.mResourceGroupMembership[String("upper")] = 0.75f;
    arm.mConstraints.mBoneType = BoneContraints::eBoneType_Hinge;
    arm.mConstraints.SetAxisRange(2, 0.5f, -0.25f);
    arm.mFlags.mFlags = 0x40;
    written.ComputeRestData();
    arm.mBoneLength = 7.0f;

    int32_t result = 0;
    const Bytes bytes = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    Skeleton read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    ASSERT_EQ(read.GetEntryCount(), 2);
    const Skeleton::Entry& back = read.GetEntry(1);
    EXPECT_EQ(back.mJointName, Symbol("arm"));
    EXPECT_EQ(back.mParentIndex, 0);
    EXPECT_EQ(back.mMirrorBoneIndex, 0);
    EXPECT_EQ(back.mMirrorBoneName, Symbol("root"));
    EXPECT_EQ(back.mLocalPos, Vector3(3, 0, 4));
    EXPECT_EQ(back.mLocalQuat, Quaternion(0, 0.6f, 0, 0.8f));
    EXPECT_EQ(back.mRestXform, arm.mRestXform);
    EXPECT_EQ(back.mAnimTranslationScale, Vector3(2, 2, 2));
    EXPECT_EQ(back.mResourceGroupMembership.size(), 1u);
    EXPECT_EQ(back.mConstraints.mBoneType, BoneContraints::eBoneType_Hinge);
    EXPECT_EQ(back.mConstraints.mAxisRange[2].min, -0.25f);
    EXPECT_EQ(back.mFlags.mFlags, 0x40u);
    // Not stored: the bone length, the rest vector and the translation frame keep their defaults.
    EXPECT_EQ(back.mBoneLength, 1.0f);
    EXPECT_EQ(back.mRestBoneVector, Vector3());
    EXPECT_EQ(back.mTranslationFrame, Quaternion());
    EXPECT_FALSE(read.mbRestDataComputed);
    read.ComputeRestData();
    EXPECT_FLOAT_EQ(read.GetEntry(1).mBoneLength, 5.0f);
}

TEST_F(SkeletonStreamTest, BrokenLinksOutOfRangeRestDataAndOversizedSkeletonsFailTheLoad)
{
    const float nan = std::nanf("");
    const struct
    {
        const char* label;
        int32_t joints;
        int32_t badJoint;
        int32_t parent;
        int32_t mirror;
        Vector3 pos;
        Quaternion rot;
        Vector3 scale;
        bool loads;
    } cases[] = {
        {"the joint limit", 512, 0, -1, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, true},
        {"one joint past the limit", 513, 0, -1, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"parent past the end", 3, 1, 3, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"parent below -1", 3, 1, -2, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"mirror past the end", 3, 2, 1, 7, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"parent cycle", 3, 0, 2, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"a joint its own parent", 3, 1, 1, -1, Vector3(0, 1, 0), Quaternion(), Vector3::UnitScale, false},
        {"a position not a number", 3, 1, 0, -1, Vector3(nan, 0, 0), Quaternion(), Vector3::UnitScale, false},
        {"a position too far", 3, 1, 0, -1, Vector3(0, 2e6f, 0), Quaternion(), Vector3::UnitScale, false},
        {"a rotation not of unit length", 3, 1, 0, -1, Vector3(), Quaternion(0, 0, 0, 2), Vector3::UnitScale, false},
        {"a scale too small", 3, 1, 0, -1, Vector3(), Quaternion(), Vector3(1, 1e-9f, 1), false},
        {"a scale component 0", 3, 1, 0, -1, Vector3(), Quaternion(), Vector3(0, 1, 2), true},
    };
    for (const auto& c : cases)
    {
        Skeleton written;
        for (int32_t i = 0; i < c.joints; ++i)
            AddJoints(written, {{"joint", i - 1, Vector3(0, 1, 0)}});
        Skeleton::Entry& bad = written.mEntries[c.badJoint];
        bad.mParentIndex = c.parent;
        bad.mMirrorBoneIndex = c.mirror;
        bad.mLocalPos = c.pos;
        bad.mLocalQuat = c.rot;
        bad.mAnimTranslationScale = c.scale;
        const Bytes bytes = WriteObject(written);
        Skeleton read;
        EXPECT_EQ(ReadObject(bytes, read) == eMetaOp_Succeed, c.loads) << c.label;
    }
}

} // namespace
