// The style guide override map, references to palette classes that follow it, and merging guides.

#include <gtest/gtest.h>

#include "chore/ActingTestSupport.h"
#include "chore/StyleGuideMapper.h"
#include "chore/StyleGuideMergeInfo.h"
#include "chore/StyleGuideRef.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
ActingPaletteClass* AddNamedClass(StyleGuide& guide, const char* name)
{
    ActingPaletteClass* added = guide.AddPaletteClass(true);
    added->mName = name;
    return added;
}

// Two guides and a map in force that replaces the first with the second.
class StyleGuideOverrideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddNamedClass(mOld.object, "calm");
        AddNamedClass(mOld.object, "Angry");
        AddNamedClass(mOld.object, "sad");
        AddNamedClass(mNew.object, "serene");
        AddNamedClass(mNew.object, "ANGRY");
        mMap.object.mStyleGuideMap[mOld.handle] = mNew.handle;
        mPrefs.Prefs().SetKeyValue(Symbol(kStyleGuideOverrideMapKey), String("acting_test.sgm"));
    }

    ActingPrefsScope mPrefs;
    CachedActingObject<StyleGuide> mOld{"acting_old.style"};
    CachedActingObject<StyleGuide> mNew{"acting_new.style"};
    CachedActingObject<StyleGuideMapper> mMap{"acting_test.sgm"};
};

TEST_F(StyleGuideOverrideTest, TheMapInForceAnswersReplacements)
{
    EXPECT_EQ(GetStyleGuideOverride(mOld.handle), mNew.handle);
    EXPECT_TRUE(GetStyleGuideOverride(mNew.handle).IsEmpty());
    mMap.object.mStyleGuideMap[mNew.handle] = Handle<StyleGuide>();
    EXPECT_TRUE(GetStyleGuideOverride(mNew.handle).IsEmpty());
    mPrefs.Prefs().RemoveKey(Symbol(kStyleGuideOverrideMapKey));
    EXPECT_TRUE(GetStyleGuideOverride(mOld.handle).IsEmpty());
}

TEST_F(StyleGuideOverrideTest, ReferencesMoveOnceToTheReplacingGuide)
{
    struct Case
    {
        int32_t mOldClass;    // index in the old guide
        int32_t mExpectedNew; // index in the new guide, -1: stays
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mOldClass);
        StyleGuideRef ref;
        ref.mhStyleGuide = mOld.handle;
        ref.SetPaletteClassUID(mOld.object.mPaletteClassPtrs[c.mOldClass]->miUniqueID);
        ref.SetPaletteClassGroupUID(mOld.object.mPaletteClassPtrs[c.mOldClass]->mDefaultPaletteGroupID);
        const int32_t group = ref.mPaletteClassGroupUID;
        ref.Resolve();
        if (c.mExpectedNew < 0)
        {
            EXPECT_FALSE(ref.mOverridden);
            EXPECT_EQ(ref.mhStyleGuide, mOld.handle);
            continue;
        }
        EXPECT_TRUE(ref.mOverridden);
        EXPECT_EQ(ref.mhStyleGuide, mNew.handle);
        EXPECT_EQ(ref.GetPaletteClass(), mNew.object.mPaletteClassPtrs[c.mExpectedNew].Get());
        EXPECT_EQ(ref.mPaletteClassGroupUID, group);
        // A moved reference stays where it is even when the map changes.
        mMap.object.mStyleGuideMap[mNew.handle] = mOld.handle;
        ref.Resolve();
        EXPECT_EQ(ref.mhStyleGuide, mNew.handle);
        mMap.object.mStyleGuideMap.erase(mNew.handle);
        StyleGuideRef copy(ref);
        EXPECT_EQ(copy.mPaletteClassGroupUID, group);
    }
}

TEST_F(StyleGuideOverrideTest, ReferencesCheckIdsAgainstTheirGuide)
{
    StyleGuideRef ref;
    ref.SetStyleGuide(mOld.handle);
    EXPECT_EQ(ref.mPaletteClassUID, mOld.object.mDefPaletteClassID);
    ref.SetPaletteClassUID(999);
    EXPECT_EQ(ref.mPaletteClassUID, -1);
    EXPECT_FALSE(ref.HasPaletteClass());
    CachedActingObject<StyleGuide> empty("acting_empty.style");
    ref.SetStyleGuide(empty.handle);
    EXPECT_EQ(ref.mPaletteClassUID, -1);
}

TEST_F(StyleGuideOverrideTest, StoredClassIndexesConvertToIds)
{
    for (const int32_t index : {2, 7})
    {
        StyleGuideRef stored;
        stored.mhStyleGuide = mOld.handle;
        stored.mPaletteClassIndex = index;
        const Bytes written = WriteObject(stored);
        StyleGuideRef back;
        ReadStreamWith(written, [&](MetaStream& stream) {
            EXPECT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<StyleGuideRef>()), eMetaOp_Succeed);
            EXPECT_NE(stream.GetStreamFlags() & eMetaStreamFlag_Converted, 0u);
            return 0;
        });
        const int32_t expected =
            index < 3 ? mOld.object.mPaletteClassPtrs[index]->miUniqueID : mOld.object.mDefPaletteClassID;
        EXPECT_EQ(back.mPaletteClassUID, expected);
        EXPECT_EQ(back.mPaletteClassIndex, -1);
    }
}

TEST_F(StyleGuideOverrideTest, StoredMapsKeepTheLaterOfRepeatedKeys)
{
    StyleGuideMapper map;
    map.mStyleGuideMap[mOld.handle] = mNew.handle;
    const Bytes once = WriteObject(map);
    StyleGuideMapper back;
    ASSERT_EQ(ReadObject(once, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mStyleGuideMap[mOld.handle], mNew.handle);

    // The same key twice: count 2, then both pairs, as the map's writer lays them out.
    using GuideMap = Map<Handle<StyleGuide>, Handle<StyleGuide>, std::less<Handle<StyleGuide>>>;
    MetaClassDescription* handleType = GetMetaClassDescription<Handle<StyleGuide>>();
    const Bytes twice = WriteStreamWith([&](MetaStream& stream) {
        int32_t count = 2;
        stream.SerializeSignedLong(&count);
        for (Handle<StyleGuide>* value : {&mNew.handle, &mOld.handle})
        {
            GetSerializeOperation(handleType)(&mOld.handle, handleType, nullptr, &stream);
            GetSerializeOperation(handleType)(value, handleType, nullptr, &stream);
        }
        return eMetaOp_Succeed;
    });
    GuideMap repeated;
    ASSERT_EQ(ReadStreamWith(twice,
                             [&](MetaStream& stream) {
                                 return MetaSerializeObject(&stream, &repeated, GetMetaClassDescription<GuideMap>());
                             }),
              eMetaOp_Succeed);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[mOld.handle], mOld.handle);
}

TEST_F(StyleGuideOverrideTest, MergingTakesClassesAndTheNamedMoods)
{
    mOld.object.SetPriority(17);
    mOld.object.mbGeneratesLookAts = false;
    StyleGuide whole;
    MergeInGuideInfo all;
    all.mhSrcGuide = mOld.handle;
    whole.MergeIn(all);
    ASSERT_EQ(whole.mPaletteClassPtrs.GetSize(), 3);
    EXPECT_EQ(whole.GetDefaultPaletteClass()->mName, String("calm"));
    EXPECT_FALSE(whole.mbGeneratesLookAts);
    EXPECT_EQ(whole.GetPriority(), 17);
    EXPECT_NE(whole.mPaletteClassPtrs[0].Get(), mOld.object.mPaletteClassPtrs[0].Get());

    StyleGuide moods;
    AddNamedClass(moods, "own");
    MergeInMoodInfo some;
    some.mhSrcGuide = mOld.handle;
    some.mMoodNames.insert(String("Angry"));
    some.mMoodNames.insert(String("SAD"));
    moods.MergeIn(some);
    ASSERT_EQ(moods.mPaletteClassPtrs.GetSize(), 2);
    EXPECT_EQ(moods.mPaletteClassPtrs[1]->mName, String("Angry"));
    EXPECT_EQ(moods.GetDefaultPaletteClass()->mName, String("own"));
    EXPECT_TRUE(moods.mbGeneratesLookAts);
    // Merged classes inherit from the source guide until the guide is saved and loaded again.
    EXPECT_EQ(moods.mPaletteClassPtrs[1]->GetPriority(), 17);

    MergeInGuideInfo none;
    moods.MergeIn(none);
    EXPECT_EQ(moods.mPaletteClassPtrs.GetSize(), 2);
}
} // namespace
