// The active joints the drawn meshes request, and the procedural joint corners.

#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonTestSupport.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using skeletontest::AddJoints;

DCArray<Symbol> Names(std::initializer_list<const char*> names)
{
    DCArray<Symbol> out;
    for (const char* name : names)
        out.Push(Symbol(name));
    return out;
}

class SkeletonJointSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddJoints(mSkeleton, {{"Root", -1, Vector3()},
                              {"spine", 0, Vector3(0, 1, 0)},
                              {"armL", 1, Vector3(1, 0, 0), Quaternion(), 4},
                              {"handL", 2, Vector3(1, 0, 0)},
                              {"armR", 1, Vector3(-1, 0, 0), Quaternion(), 2},
                              {"head", 1, Vector3(0, 1, 0)}});
        mSkeleton.ComputeRestData();
        mRecord = skeletontest::HeldSkeleton("selection.skl", new Skeleton(mSkeleton));
        mInstance.reset(mRecord->CreateInstance(nullptr, nullptr, mRecord));
        ASSERT_NE(mInstance, nullptr);
    }

    bool Active(const char* name) const
    {
        return mInstance->mActiveJointNames.find(Symbol(name)) != mInstance->mActiveJointNames.end();
    }

    Skeleton mSkeleton;
    Handle<Skeleton> mRecord;
    std::unique_ptr<SkeletonInstance> mInstance;
};

TEST_F(SkeletonJointSelectionTest, MeshesThatRequestNoJointsLeaveRootActive)
{
    mInstance->SetJointRequestRowCount(Symbol(), 1);
    mInstance->SetJointRequestRow(Symbol(), 0, -1, DCArray<Symbol>());
    mInstance->UpdateActiveJoints();
    ASSERT_NE(mInstance->mpActiveSubset, nullptr);
    EXPECT_EQ(mInstance->mActiveJointNames.size(), 1u);
    EXPECT_TRUE(Active("Root"));
    EXPECT_EQ(mInstance->mpActiveSubset->GetEntryCount(), 1);
    EXPECT_FALSE(mInstance->mbActiveJointsDirty);
}

TEST_F(SkeletonJointSelectionTest, RequestsCloseOverAncestorsAndMirrorsAndRepeatsChangeNothing)
{
    mInstance->SetJointRequestRowCount(Symbol("body"), 2);
    mInstance->SetJointRequestRow(Symbol("body"), 0, 0, Names({"handL"}));
    mInstance->UpdateActiveJoints();
    for (const char* name : {"Root", "spine", "armL", "handL", "armR"})
        EXPECT_TRUE(Active(name)) << name;
    EXPECT_FALSE(Active("head"));
    const Skeleton* subset = mInstance->mpActiveSubset.get();

    // The same level of detail again: not dirty, the subset stays.
    mInstance->SetJointRequestRowCount(Symbol("body"), 2);
    mInstance->SetJointRequestRow(Symbol("body"), 0, 0, Names({"head"}));
    EXPECT_FALSE(mInstance->mbActiveJointsDirty);
    mInstance->UpdateActiveJoints();
    EXPECT_EQ(mInstance->mpActiveSubset.get(), subset);

    // A mesh that is not drawn in a frame loses its request at the next update.
    mInstance->UpdateActiveJoints();
    EXPECT_EQ(mInstance->mMeshJointRequests.size(), 0u);
    EXPECT_FALSE(Active("handL"));
    EXPECT_TRUE(Active("Root"));
}

TEST_F(SkeletonJointSelectionTest, PendingJointsArePosedAtOnceThroughATemporarySubset)
{
    mInstance->SetJointRequestRowCount(Symbol(), 1);
    mInstance->SetJointRequestRow(Symbol(), 0, 0, DCArray<Symbol>());
    mInstance->UpdateActiveJoints();
    const Skeleton* subset = mInstance->mpActiveSubset.get();
    mInstance->SetJointRequestRowCount(Symbol(), 1);
    mInstance->SetJointRequestRow(Symbol(), 0, 1, Names({"head"}));
    EXPECT_EQ(mInstance->mPendingJointNames.size(), 1u);
    mInstance->ActivatePendingJoints();
    EXPECT_TRUE(mInstance->mPendingJointNames.empty());
    EXPECT_EQ(mInstance->mpActiveSubset.get(), subset);
    EXPECT_NE(mInstance->mRequestedJointNames.find(Symbol("head")), mInstance->mRequestedJointNames.end());
    EXPECT_TRUE(mInstance->mbFullPose);
}

// An upper arm P, its elbow M (the corner's partner) and forearm end C; the corner joint hangs
// under P. The elbow bends by `bend` radians about z.
struct CornerRig
{
    Skeleton mSkeleton;
    Handle<Skeleton> mRecord;
    std::unique_ptr<SkeletonInstance> mInstance;

    CornerRig(uint64_t cornerName, uint64_t partnerName, float bend)
    {
        Quaternion elbow;
        elbow.SetEuler(0.0f, 0.0f, bend);
        auto* skeleton = new Skeleton();
        AddJoints(*skeleton, {{"shoulder", -1, Vector3(0, 0, 0)},
                              {"partner", 0, Vector3(1, 0, 0), elbow},
                              {"forearm", 1, Vector3(1, 0, 0)},
                              {"corner", 0, Vector3(1, 0, 0)}});
        skeleton->mEntries[1].mJointName = Symbol(partnerName);
        skeleton->mEntries[3].mJointName = Symbol(cornerName);
        skeleton->ComputeRestData();
        mRecord = skeletontest::HeldSkeleton("corner.skl", skeleton);
        mInstance.reset(skeleton->CreateInstance(nullptr, nullptr, mRecord));
    }

    // Where the corner's skin puts the corner's rest position.
    Vector3 CornerPlace()
    {
        SklNodeData& corner = mInstance->mNodes[3];
        const Transform skin = mInstance->ComputeCornerTransform(corner, Transform());
        return Transform::Multiply(skin, corner.mRestXform).mTrans;
    }
};

TEST(SkeletonJointCornerTest, ACornerMovesOffTheElbowByHalfTheWidthAtARightAngle)
{
    constexpr uint64_t kArmCorner = 0x395d4ff622ac84e6ull;
    constexpr uint64_t kElbow = 0xde4765735dde8df2ull;
    const struct
    {
        const char* label;
        float bend;
        float width;
        float expectedOffset;
    } cases[] = {
        {"straight limb", 0.0f, 0.25f, 0.0f},
        {"right angle", 1.5707964f, 0.25f, 0.125f},
        {"right angle, wider arm", 1.5707964f, 0.5f, 0.25f},
    };
    for (const auto& c : cases)
    {
        CornerRig rig(kArmCorner, kElbow, c.bend);
        rig.mInstance->mArmWidth = c.width;
        const Vector3 place = rig.CornerPlace();
        // The elbow is at (1, 0, 0) and the upper arm points along +x: the corner lies on that line.
        EXPECT_NEAR(std::fabs(place.x - 1.0f), c.expectedOffset, 1e-4f) << c.label;
        EXPECT_NEAR(place.y, 0.0f, 1e-4f) << c.label;
    }
}

TEST(SkeletonJointCornerTest, ACornerWithoutItsPartnerKeepsTheOrdinarySkin)
{
    CornerRig rig(0x395d4ff622ac84e6ull, 0x1234ull, 1.5707964f);
    SklNodeData& corner = rig.mInstance->mNodes[3];
    const Transform skin = rig.mInstance->ComputeCornerTransform(corner, Transform());
    const Transform ordinary = SkinningTransform(corner.GetNode().GetGlobalTransform(), Transform(), corner.mRestXform);
    EXPECT_TRUE(skin.mRot.IsEquivalent(ordinary.mRot, 1e-6f));
    EXPECT_NEAR(skin.mTrans.x, ordinary.mTrans.x, 1e-6f);
    EXPECT_NEAR(skin.mTrans.y, ordinary.mTrans.y, 1e-6f);
}

} // namespace
