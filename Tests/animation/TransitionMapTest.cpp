#include <gtest/gtest.h>

#include <string>

#include "animation/TransitionMap.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"

namespace
{
float Remap(TransitionRemapper& remapper, float t)
{
    ComputedValue<float> output;
    const float contribution = 1.0f;
    remapper.mRemapKeys.ComputeValue(&output, nullptr, t, &contribution);
    return output.mValue;
}

TEST(TransitionMapTest, ANewRemapperIsTheIdentityEase)
{
    TransitionRemapper remapper;
    EXPECT_EQ(remapper.mRemapKeys.mName, Symbol("transition map"));
    EXPECT_EQ(remapper.mRemapKeys.AnimationValueInterfaceBase::GetValueKind(), 2);
    EXPECT_EQ(remapper.mRemapKeys.mMinVal, 0.0f);
    EXPECT_EQ(remapper.mRemapKeys.mMaxVal, 1.0f);
    ASSERT_EQ(remapper.mRemapKeys.mSamples.GetSize(), 2);
    EXPECT_EQ(remapper.mRemapKeys.mSamples[0].mTangentMode, eTangentKnot);
    EXPECT_EQ(remapper.mRemapKeys.mSamples[1].mTangentMode, eTangentSmooth);

    struct Case
    {
        float t;
        float remapped;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.5625f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Remap(remapper, c.t), c.remapped) << "at " << c.t;

    // A new entry holds priority 0 and its own identity curve; a copy takes both.
    TransitionMap::TransitionMapInfo entry;
    EXPECT_EQ(entry.mPriority, 0);
    entry.mPriority = 4;
    TransitionMap::TransitionMapInfo copy = entry;
    EXPECT_EQ(copy.mPriority, 4);
    EXPECT_FLOAT_EQ(Remap(copy.mRemapper, 0.5f), 0.5625f);
}

TEST(TransitionMapTest, DescriptionsNameTheirMembersAndLeaveThePriorityUnstored)
{
    struct Case
    {
        MetaClassDescription* (*description)();
        const char* name;
        const char* ext; // null: none
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {&GetMetaClassDescription<TransitionMap>, "TransitionMap", "tmap", {"mTransitionRemappers"}},
        {&GetMetaClassDescription<TransitionMap::TransitionMapInfo>, "TransitionMap::TransitionMapInfo", nullptr,
         {"mPriority", "mRemapper"}},
        {&GetMetaClassDescription<TransitionRemapper>, "TransitionRemapper", nullptr, {"mRemapKeys"}},
        {&GetMetaClassDescription<ResourceGroupInfo>, "ResourceGroupInfo", nullptr, {"mColor", "mPriority"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MetaClassDescription* d = c.description();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(d->GetName().c_str()), c.name);
        EXPECT_EQ(d->mpExt == nullptr ? std::string() : std::string(d->mpExt), c.ext ? c.ext : "");
        std::vector<std::string> members;
        for (MetaMemberDescription* m = d->mpFirstMember; m != nullptr; m = m->mpNextMember)
            members.push_back(m->mpName);
        EXPECT_EQ(members, c.members);
    }
    MetaMemberDescription* priority = GetMetaClassDescription<TransitionMap::TransitionMapInfo>()->mpFirstMember;
    EXPECT_NE(priority->mFlags & MetaMemberDescription::eFlag_NotSerialised, 0u);
    EXPECT_EQ(priority->mpNextMember->mFlags & MetaMemberDescription::eFlag_NotSerialised, 0u);

    const ResourceGroupInfo fresh;
    EXPECT_EQ(fresh.mColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(fresh.mPriority, 0);
}

TEST(TransitionMapTest, GroupPrioritiesComeFromTheGroupPropertiesAndTheirParents)
{
    const ResourceAddress mapAddress(Symbol("priorities_test.tmap"), ResourceAddress::eScheme_Locator);
    auto* map = new TransitionMap();
    ObjCacheMgr::Get()->AddObject(mapAddress, map, GetMetaClassDescription<TransitionMap>());
    Handle<TransitionMap> hMap(mapAddress);
    ASSERT_EQ(hMap.GetObject(), map);

    // The group set as a loaded resource file would be; its parent a set of the object cache.
    const ResourceAddress groupsAddress{Symbol(kAnimGroupPropertiesName)};
    auto* groupSet = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    ObjCacheMgr::Get()->AddObject(groupsAddress, groupSet, GetMetaClassDescription<PropertySet>());
    Handle<PropertySet> groups(groupsAddress);
    Handle<PropertySet> parent = GetOrCreateCachePropertySet(Symbol("priorities_test_parent.prop"));
    ASSERT_NE(groups.GetObject(), nullptr);
    ASSERT_NE(parent.GetObject(), nullptr);
    ASSERT_TRUE(groups->AddParent(parent, false, false, false, false));

    ResourceGroupInfo head;
    head.mPriority = 7;
    ResourceGroupInfo arms;
    arms.mPriority = 3;
    ResourceGroupInfo shadowed;
    shadowed.mPriority = 11;
    groups->SetKeyValue<ResourceGroupInfo>(Symbol("AG_Head"), head);
    groups->SetKeyValue<int32_t>(Symbol("AG_Body"), 5);
    parent->SetKeyValue<ResourceGroupInfo>(Symbol("AG_Body"), shadowed);
    parent->SetKeyValue<ResourceGroupInfo>(Symbol("AG_Arms"), arms);

    struct Case
    {
        const char* group;
        int32_t priority;
    };
    const Case cases[] = {
        {"AG_Head", 7},  // in the set itself
        {"ag_head", 7},  // group names match whatever their case
        {"AG_Arms", 3},  // found in a parent
        {"AG_Body", 0},  // a key of another type hides the parents
        {"AG_Legs", 0},  // nowhere
    };
    for (const Case& c : cases)
        map->mTransitionRemappers[String(c.group)].mPriority = 99;
    AssignGroupPriorities(hMap);
    for (const Case& c : cases)
        EXPECT_EQ(map->mTransitionRemappers[String(c.group)].mPriority, c.priority) << c.group;

    // An empty handle changes nothing.
    map->mTransitionRemappers[String("AG_Head")].mPriority = 99;
    AssignGroupPriorities(Handle<TransitionMap>());
    EXPECT_EQ(map->mTransitionRemappers[String("AG_Head")].mPriority, 99);

    groups->RemoveParent(parent, 0, false);
    hMap = Handle<TransitionMap>();
    ObjCacheMgr::Get()->UnloadAddress(mapAddress);
    groups = Handle<PropertySet>();
    ObjCacheMgr::Get()->UnloadAddress(groupsAddress);
    ObjCacheMgr::Get()->UnloadHandle(parent);
}
} // namespace
