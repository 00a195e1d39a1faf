// Values made through their descriptions: what New gives for each family, and Delete of what it
// made.

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

template <class C>
C* MakeThroughDescription()
{
    return static_cast<C*>(GetMetaClassDescription<C>()->New());
}

template <class C>
void DeleteThroughDescription(C* object)
{
    GetMetaClassDescription<C>()->Delete(object);
}

TEST(AnimatedValueCreationTest, NewGivesEachFamilyItsDefaults)
{
    SingleValue<Color>* color = MakeThroughDescription<SingleValue<Color>>();
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->mValue, Color(0, 0, 0, 1));
    DeleteThroughDescription(color);

    SingleValue<Quaternion>* rotation = MakeThroughDescription<SingleValue<Quaternion>>();
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->mValue.w, 1.0f);
    DeleteThroughDescription(rotation);

    KeyframedValueSample<String>* sample = MakeThroughDescription<KeyframedValueSample<String>>();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->mRecipTimeToNextSample, 1.0f);
    EXPECT_TRUE(sample->mbInterpolateToNextKey);
    EXPECT_EQ(sample->mTangentMode, eTangentUnknown);
    DeleteThroughDescription(sample);

    KeyframedValue<Handle<PropertySet>>* handles = MakeThroughDescription<KeyframedValue<Handle<PropertySet>>>();
    ASSERT_NE(handles, nullptr);
    EXPECT_TRUE(handles->mMinVal.IsNull());
    EXPECT_TRUE(handles->mMaxVal.IsNull());
    EXPECT_EQ(handles->GetNumKeys(), 0);
    DeleteThroughDescription(handles);

    AnimatedValueInterface<Vector2>* bare = MakeThroughDescription<AnimatedValueInterface<Vector2>>();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->mName.IsEmpty());
    EXPECT_EQ(bare->mFlags.mFlags, 0u);
    DeleteThroughDescription(bare);
}

TEST(AnimatedValueCreationTest, AKeyArrayFilledAndDeletedReleasesItsKeys)
{
    const Handle<PropertySet> h = Handle<PropertySet>::HandleFromName(Symbol("created.prop"));
    const int32_t base = h.GetHandleObjectInfo()->GetRefCount();
    using Keys = DCArray<KeyframedValueSample<Handle<PropertySet>>>;
    Keys* keys = MakeThroughDescription<Keys>();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->mCapacity, 0);
    EXPECT_EQ(keys->mpStorage, nullptr);
    for (int i = 0; i < 5; ++i)
        keys->AddDefault()->mValue = h;
    EXPECT_EQ(h.GetHandleObjectInfo()->GetRefCount(), base + 5);
    DeleteThroughDescription(keys);
    EXPECT_EQ(h.GetHandleObjectInfo()->GetRefCount(), base);
}

} // namespace
