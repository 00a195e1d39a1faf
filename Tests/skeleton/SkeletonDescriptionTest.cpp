// The descriptions of the skeleton types: member order, stored and not stored members, the
// resource extension, the instance's operations, and the handle and container types they name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonTestSupport.h"
#include "resources/HandleTypeSupport.h"
#include "skeleton/SkeletonContainers.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using skeletontest::DescribedMember;
using skeletontest::MembersOf;

TEST(SkeletonDescriptionTest, MembersComeInStoredOrderWithTheirTypesAndFlags)
{
    const struct
    {
        MetaClassDescription* type;
        std::vector<DescribedMember> members;
    } cases[] = {
        {GetMetaClassDescription<Skeleton>(), {{"mEntries", 0, "DCArray<Skeleton::Entry>"}}},
        {GetMetaClassDescription<Skeleton::Entry>(),
         {{"mJointName", 0, "Symbol"},
          {"mParentName", 0, "Symbol"},
          {"mParentIndex", 0, "int32"},
          {"mMirrorBoneName", 0, "Symbol"},
          {"mMirrorBoneIndex", 0, "int32"},
          {"mBoneLength", MetaMemberDescription::eFlag_NotSerialised, "float"},
          {"mLocalPos", 0, "Vector3"},
          {"mLocalQuat", 0, "Quaternion"},
          {"mRestXform", 0, "Transform"},
          {"mGlobalTranslationScale", 0, "Vector3"},
          {"mLocalTranslationScale", 0, "Vector3"},
          {"mAnimTranslationScale", 0, "Vector3"},
          {"mResourceGroupMembership", 0, "Map<String,float,less<String>>"},
          {"mConstraints", 0, "BoneContraints"},
          {"mFlags", 0, "Flags"}}},
        {GetMetaClassDescription<BoneContraints>(),
         {{"mBoneType", MetaMemberDescription::eFlag_Enum, "int32"},
          {"mHingeAxis", 0, "Vector3"},
          {"mAxisRange", 0, "SArray<TRange<float>,3>"}}},
        {GetMetaClassDescription<SkeletonInstance>(),
         {{"mpAgent", 0, "Ptr<PtrBase>"},
          {"mhSkeleton", 0, "HandleLock<Skeleton>"},
          {"mNodes", 0, "DCArray<SklNodeData>"}}},
        {GetMetaClassDescription<SklNodeData>(), {{"mNode", 0, "Node"}}},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.type, nullptr);
        const std::vector<DescribedMember> members = MembersOf(c.type);
        ASSERT_EQ(members.size(), c.members.size()) << c.type->mpTypeInfoName;
        for (size_t i = 0; i < members.size(); ++i)
        {
            EXPECT_EQ(members[i].mName, c.members[i].mName) << c.type->mpTypeInfoName;
            EXPECT_EQ(members[i].mFlags &
                          (MetaMemberDescription::eFlag_NotSerialised | MetaMemberDescription::eFlag_Enum),
                      c.members[i].mFlags)
                << members[i].mName;
            EXPECT_EQ(members[i].mType, c.members[i].mType) << members[i].mName;
        }
    }
    EXPECT_STREQ(GetMetaClassDescription<Skeleton>()->mpExt, "skl");
    EXPECT_STREQ(GetMetaClassDescription<Handle<Skeleton>>()->mpTypeInfoName, "Handle<Skeleton>");
}

TEST(SkeletonDescriptionTest, TheInstanceNamesItsSkeletonAmongTheResourcesItReferences)
{
    auto* skeleton = new Skeleton();
    skeletontest::AddChain(*skeleton);
    Handle<Skeleton> hSkeleton = skeletontest::HeldSkeleton("described.skl", skeleton);
    std::unique_ptr<SkeletonInstance> instance(skeleton->CreateInstance(nullptr, nullptr, hSkeleton));
    MetaClassDescription* type = GetMetaClassDescription<SkeletonInstance>();
    Set<HandleObjectInfo*> records;
    EXPECT_EQ(
        PerformMetaOperation(instance.get(), type, nullptr, eMetaOpId_CollectReferencedHandles, nullptr, &records),
        eMetaOp_Succeed);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(*records.begin(), hSkeleton.GetHandleObjectInfo());
    MetaOperationPreloadReferences preload;
    EXPECT_EQ(PerformMetaOperation(instance.get(), type, nullptr, eMetaOpId_PreloadReferences, nullptr, &preload),
              eMetaOp_Succeed);

    // Made by its description, a copy has as many default joints as its source.
    alignas(SkeletonInstance) unsigned char storage[sizeof(SkeletonInstance)];
    type->CopyConstruct(storage, instance.get());
    auto* copy = reinterpret_cast<SkeletonInstance*>(storage);
    EXPECT_EQ(copy->GetJointCount(), 4);
    EXPECT_EQ(copy->mNodes[3].GetNode().mName, Symbol());
    type->Destroy(copy);
}

} // namespace
