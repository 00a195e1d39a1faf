#include <gtest/gtest.h>

#include <string>

#include "MixerTestSupport.h"
#include "animation/TransitionMap.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceInfoRequest.h"
#include "scene/RuntimePropertySets.h"
#include "support/TestFolderLocation.h"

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
        {&GetMetaClassDescription<TransitionMap::TransitionMapInfo>,
         "TransitionMap::TransitionMapInfo",
         nullptr,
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

// A transition map and the group property set (as a loaded resource file would be), listed in the
// object cache for one test and unloaded after it.
struct ListedTransitionMapAndGroups
{
    explicit ListedTransitionMapAndGroups(const char* mapName)
        : mapAddress(Symbol(mapName), ResourceAddress::eScheme_Locator), map(new TransitionMap()),
          groupsAddress(Symbol(kAnimGroupPropertiesName)),
          groupSet(static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New()))
    {
        ObjCacheMgr::Get()->AddObject(mapAddress, map, GetMetaClassDescription<TransitionMap>());
        hMap = Handle<TransitionMap>(mapAddress);
        ObjCacheMgr::Get()->AddObject(groupsAddress, groupSet, GetMetaClassDescription<PropertySet>());
        groups = Handle<PropertySet>(groupsAddress);
    }
    ~ListedTransitionMapAndGroups()
    {
        hMap = Handle<TransitionMap>();
        ObjCacheMgr::Get()->UnloadAddress(mapAddress);
        groups = Handle<PropertySet>();
        ObjCacheMgr::Get()->UnloadAddress(groupsAddress);
    }
    ListedTransitionMapAndGroups(const ListedTransitionMapAndGroups&) = delete;
    ListedTransitionMapAndGroups& operator=(const ListedTransitionMapAndGroups&) = delete;

    const ResourceAddress mapAddress;
    TransitionMap* map;
    Handle<TransitionMap> hMap;
    const ResourceAddress groupsAddress;
    PropertySet* groupSet;
    Handle<PropertySet> groups;
};

TEST(TransitionMapTest, GroupPrioritiesComeFromTheGroupPropertiesAndTheirParents)
{
    ListedTransitionMapAndGroups listed("priorities_test.tmap");
    TransitionMap* map = listed.map;
    Handle<TransitionMap>& hMap = listed.hMap;
    ASSERT_EQ(hMap.GetObject(), map);

    // The group set as a loaded resource file would be; its parent a set of the object cache.
    Handle<PropertySet>& groups = listed.groups;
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
        {"AG_Head", 7}, // in the set itself
        {"ag_head", 7}, // group names match whatever their case
        {"AG_Arms", 3}, // found in a parent
        {"AG_Body", 0}, // a key of another type hides the parents
        {"AG_Legs", 0}, // nowhere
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
    ObjCacheMgr::Get()->UnloadHandle(parent);
}

// A mixer entry added with a transition map ranks the map's groups at once; one added without a
// map leaves other maps alone.
TEST(TransitionMapTest, AddingAMixerEntryAssignsItsMapsGroupPriorities)
{
    ListedTransitionMapAndGroups listed("entry_priorities_test.tmap");
    ASSERT_NE(listed.groups.GetObject(), nullptr);
    ResourceGroupInfo head;
    head.mPriority = 6;
    listed.groups->SetKeyValue<ResourceGroupInfo>(Symbol("AG_EntryHead"), head);
    struct Case
    {
        const char* group;
        int32_t priority;
    };
    const Case cases[] = {{"AG_EntryHead", 6}, {"AG_EntryTail", 0}};
    for (const Case& c : cases)
        listed.map->mTransitionRemappers[String(c.group)].mPriority = 99;

    static const float kUnitWeight = 1.0f;
    {
        AnimationMixer<float> mixer;
        Ptr<PlaybackController> controller = MakePlayingController(1);
        AnimationValueInterfaceBase* withoutMap = OwnedValue(1.0f);
        mixer.AddValueInfo(controller.Get(), withoutMap, Handle<TransitionMap>(), &kUnitWeight);
        for (const Case& c : cases)
            EXPECT_EQ(listed.map->mTransitionRemappers[String(c.group)].mPriority, 99) << c.group;

        AnimationValueInterfaceBase* withMap = OwnedValue(2.0f);
        AnimationMixerValueInfo* entry = mixer.AddValueInfo(controller.Get(), withMap, listed.hMap, &kUnitWeight);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->mhTransitionMap.GetHandleObjectInfo(), listed.hMap.GetHandleObjectInfo());
        for (const Case& c : cases)
            EXPECT_EQ(listed.map->mTransitionRemappers[String(c.group)].mPriority, c.priority) << c.group;
    }
    PlaybackController::FlushDeleted();
}
} // namespace

namespace
{
// Every stored part of two remap curves agrees, and they remap alike.
void ExpectSameRemapper(TransitionRemapper& read, TransitionRemapper& written)
{
    KeyframedValue<float>& a = read.mRemapKeys;
    KeyframedValue<float>& b = written.mRemapKeys;
    EXPECT_EQ(a.mName, b.mName);
    EXPECT_EQ(a.mMinVal, b.mMinVal);
    EXPECT_EQ(a.mMaxVal, b.mMaxVal);
    ASSERT_EQ(a.mSamples.GetSize(), b.mSamples.GetSize());
    for (int32_t i = 0; i < a.mSamples.GetSize(); ++i)
    {
        EXPECT_EQ(a.mSamples[i].mTime, b.mSamples[i].mTime) << "key " << i;
        EXPECT_EQ(a.mSamples[i].mValue, b.mSamples[i].mValue) << "key " << i;
        EXPECT_EQ(a.mSamples[i].mTangentMode, b.mSamples[i].mTangentMode) << "key " << i;
        EXPECT_EQ(a.mSamples[i].mbInterpolateToNextKey, b.mSamples[i].mbInterpolateToNextKey) << "key " << i;
    }
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
        EXPECT_EQ(Remap(read, t), Remap(written, t)) << "at " << t;
}
} // namespace

// A map written as a "tmap" file through the engine's meta stream and loaded back by name holds the
// same groups and curves; the group priorities are not stored and come back 0.
TEST(TransitionMapTest, ATmapFileReadsBackAsTheMapThatWasSaved)
{
    TempFolder folder("tmap_round_trip");
    Ptr<TestFolderLocation> location(new TestFolderLocation(folder.mPath));
    const char* const kName = "round_trip_test.tmap";

    TransitionMap written;
    TransitionMap::TransitionMapInfo& face = written.mTransitionRemappers[String("AG_Face")];
    face.mPriority = 5;
    face.mRemapper.mRemapKeys.AddSample(0.25f, 0.75f, eTangentStepped);
    TransitionMap::TransitionMapInfo& legs = written.mTransitionRemappers[String("AG_Legs")];
    legs.mPriority = 2;
    legs.mRemapper.mRemapKeys.mSamples[1].mValue = 0.5f;
    written.mTransitionRemappers[String("AG_Plain")];

    ResourceSaveRequest request;
    request.mName = Symbol(kName);
    request.mpLocation = location;
    ASSERT_TRUE(location->Create(String(kName), ResourceOpenMode::Write));
    ASSERT_EQ(PerformMetaOperation(&written, GetMetaClassDescription<TransitionMap>(), nullptr, eMetaOpId_Save,
                                   &SaveResourceToLocation, &request),
              eMetaOp_Succeed);
    ASSERT_TRUE(location->HasResource(Symbol(kName)));

    Handle<TransitionMap> hRead = Handle<TransitionMap>::HandleFromName(Symbol(kName));
    TransitionMap* read = hRead.GetObject();
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read, &written);
    ASSERT_EQ(read->mTransitionRemappers.GetSize(), written.mTransitionRemappers.GetSize());
    for (auto& [group, entry] : written.mTransitionRemappers)
    {
        SCOPED_TRACE(group.c_str());
        auto found = read->mTransitionRemappers.find(group);
        ASSERT_TRUE(found != read->mTransitionRemappers.end());
        EXPECT_EQ(found->second.mPriority, 0);
        ExpectSameRemapper(found->second.mRemapper, entry.mRemapper);
    }

    ObjCacheMgr::Get()->UnloadHandle(hRead);
}
