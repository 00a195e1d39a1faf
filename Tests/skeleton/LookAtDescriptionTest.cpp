// The descriptions of the look-at, its window record, its procedural value and the eyes: member
// orders, flags and types, the defaults of a new window and look-at, and what a copy keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "skeleton/ProceduralEyes.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "support/TestFolderLocation.h"

namespace
{
using skeletontest::DescribedMember;

// Rows of name, type and flags.
struct MemberRow
{
    std::string mName;
    std::string mType;
    uint32_t mFlags;
};

void ExpectMembers(MetaClassDescription* type, const std::vector<MemberRow>& want)
{
    const std::vector<DescribedMember> got = skeletontest::MembersOf(type);
    ASSERT_EQ(got.size(), want.size()) << type->mpTypeInfoName;
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].mName, want[i].mName) << type->mpTypeInfoName << " #" << i;
        EXPECT_EQ(got[i].mType, want[i].mType) << want[i].mName;
        EXPECT_EQ(got[i].mFlags, want[i].mFlags) << want[i].mName;
    }
}

TEST(LookAtDescriptionTest, TheLookAtStoresNoMemberAndListsThemInOrder)
{
    MetaClassDescription* lookAt = GetMetaClassDescription<Procedural_LookAt>();
    EXPECT_STREQ(lookAt->mpExt, "look");
    EXPECT_NE(lookAt->mFlags & 0x100000u, 0u);
    const char* const kString = "String";
    ExpectMembers(lookAt, {{"mHostNode", kString, 1},
                           {"mTargetAgent", kString, 1},
                           {"mTargetNode", kString, 1},
                           {"mTargetOffset", "Vector3", 1},
                           {"mbUsePrivateNode", "bool", 1},
                           {"mhXAxisChore", "AnimOrChore", 1},
                           {"mhYAxisChore", "AnimOrChore", 1},
                           {"mbRotateHostNode", "bool", 1},
                           {"mLastLRAngle", "float", 1},
                           {"mLastUDAngle", "float", 1},
                           {"mLastLRWeight", "float", 1},
                           {"mLastUDWeight", "float", 1},
                           {"mLookAtComputeStage", "Procedural_LookAt::EnumLookAtComputeStage", 1}});
    for (int32_t id : {2, 3, 11})
        EXPECT_NE(lookAt->GetOperation(id), nullptr) << id;
    Procedural_LookAt object;
    float length = 0.0f;
    ASSERT_EQ(lookAt->GetOperation(11)(&object, lookAt, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 1.0f);
}

TEST(LookAtDescriptionTest, TheWindowRecordKeepsItsSpellingAndDefaultsToTheModuleWindow)
{
    ExpectMembers(GetMetaClassDescription<Procedural_LookAt::Constraint>(), {{"mMaxLeftRight", "float", 0},
                                                                             {"mMinLeftRight", "float", 0},
                                                                             {"mMaxUp", "float", 0},
                                                                             {"mMinUp", "float", 0},
                                                                             {"mLeftRightFixedOffsset", "float", 0},
                                                                             {"mUpDownFixedOffsset", "float", 0}});
    const Procedural_LookAt::Constraint window;
    EXPECT_EQ(window.mMaxLeftRight, 30.0f);
    EXPECT_EQ(window.mMinLeftRight, -30.0f);
    EXPECT_EQ(window.mMaxUp, 35.0f);
    EXPECT_EQ(window.mMinUp, -20.0f);
    EXPECT_EQ(window.mLeftRightFixedOffsset, 0.0f);
    EXPECT_EQ(window.mUpDownFixedOffsset, 0.0f);
}

TEST(LookAtDescriptionTest, TheValueAndTheEyesValuesShareOneDescription)
{
    MetaClassDescription* value = GetMetaClassDescription<Procedural_LookAt_Value>();
    ExpectMembers(value, {{"Baseclass_AnimatedValueInterface<Transform>", "AnimatedValueInterface<Transform>", 0x10}});
    EXPECT_NE(value->GetOperation(74), nullptr);
    ProceduralEyes eyes;
    EXPECT_EQ(eyes.mpFirstValue->GetMetaClassDescription(), value);
    Procedural_LookAt_Value lookAtValue;
    EXPECT_EQ(lookAtValue.GetMetaClassDescription(), value);
    ExpectMembers(GetMetaClassDescription<ProceduralEyes>(), {{"Baseclass_Animation", "Animation", 0x10}});
}

TEST(LookAtDescriptionTest, ANewLookAtHasItsDefaultsAndACopyKeepsSettingsAndValue)
{
    Procedural_LookAt lookAt;
    EXPECT_TRUE(lookAt.mbUsePrivateNode);
    EXPECT_TRUE(lookAt.mbRotateHostNode);
    EXPECT_EQ(lookAt.mLookAtComputeStage, Procedural_LookAt::eComputeStage_DialogChore);
    EXPECT_EQ(lookAt.mConstraints.GetSize(), 0);
    EXPECT_TRUE(lookAt.mSavedHostRotation.IsEquivalent(Quaternion(), 1e-6f));

    lookAt.SetHostNode("Head");
    lookAt.mTargetAgent = "Target";
    lookAt.mTargetOffset = Vector3(1.0f, 2.0f, 3.0f);
    lookAt.mConstraints.Push(Procedural_LookAt::Constraint{10.0f, -10.0f, 5.0f, -5.0f, 1.0f, 2.0f});
    lookAt.mLastLRAngle = 7.0f;
    lookAt.mLookAtComputeStage = Procedural_LookAt::eComputeStage_Final;
    auto* value = new Procedural_LookAt_Value();
    lookAt.mpProceduralValue = value;
    {
        const Procedural_LookAt copy(lookAt);
        EXPECT_EQ(copy.mHostNode, String("Head"));
        EXPECT_EQ(copy.mPrivateNodeSymbol, Symbol("Head:procedural look"));
        EXPECT_EQ(copy.mTargetAgent, String("Target"));
        EXPECT_EQ(copy.mTargetOffset, lookAt.mTargetOffset);
        ASSERT_EQ(copy.mConstraints.GetSize(), 1);
        EXPECT_EQ(copy.mConstraints[0].mUpDownFixedOffsset, 2.0f);
        EXPECT_EQ(copy.mLastLRAngle, 7.0f);
        EXPECT_EQ(copy.mLookAtComputeStage, Procedural_LookAt::eComputeStage_Final);
        EXPECT_EQ(copy.mpProceduralValue.Get(), value);
    }
    // The copy deleted the value it shared; the source's weak pointer sees it gone.
    EXPECT_EQ(lookAt.mpProceduralValue.Get(), nullptr);
}
} // namespace

namespace
{
TEST(LookAtModulePropsTest, TheModuleFileHoldsTheKeysWithTheirDefaults)
{
    TempFolder temp("look_at_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<look-at module test>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(Procedural_LookAt::CreateModuleProps(location));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String(Procedural_LookAt::kModulePropsName), read));
    ASSERT_NE(read.GetKeyValue<String>(Symbol("Target Agent Node")), nullptr);
    EXPECT_EQ(*read.GetKeyValue<String>(Symbol("Target Agent Node")), String("LookHere"));
    EXPECT_EQ(*read.GetKeyValue<String>(Symbol("Target Agent")), String());
    EXPECT_EQ(*read.GetKeyValue<String>(Symbol("Host Agent Node")), String());
    EXPECT_EQ(*read.GetKeyValue<Vector3>(Symbol("Target Agent Node Offset")), Vector3::Zero);
    EXPECT_TRUE(*read.GetKeyValue<bool>(Symbol("Use Private Node")));
    EXPECT_TRUE(*read.GetKeyValue<bool>(Symbol("Rotate Host Node")));
    EXPECT_EQ(*read.GetKeyValue<float>(Symbol("Maximum Per Second Angle Increment")), 300.0f);
    ASSERT_NE(read.GetKeyValue<AnimOrChore>(Symbol("X Axis Chore")), nullptr);
    ASSERT_NE(read.GetKeyValue<AnimOrChore>(Symbol("Y Axis Chore")), nullptr);
    const auto* stage = read.GetKeyValue<Procedural_LookAt_EnumLookAtComputeStage>(Symbol("Compute Stage"));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->mVal, Procedural_LookAt::eComputeStage_DialogChore);
    const auto* windows = read.GetKeyValue<DCArray<Procedural_LookAt::Constraint>>(Symbol("Constraints"));
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->GetSize(), 1);
    const Procedural_LookAt::Constraint& window = (*windows)[0];
    EXPECT_EQ(window.mMaxLeftRight, 30.0f);
    EXPECT_EQ(window.mMinLeftRight, -30.0f);
    EXPECT_EQ(window.mMaxUp, 35.0f);
    EXPECT_EQ(window.mMinUp, -20.0f);
}
} // namespace
