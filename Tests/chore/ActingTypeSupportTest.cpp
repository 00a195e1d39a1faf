// The type support of the acting data: enum texts, transition map handles and entries, the
// transition list's container interface and the remap curve's sampling.

#include <gtest/gtest.h>

#include "chore/ActingContainers.h"
#include "meta/MetaOperations.h"

namespace
{
TEST(ActingTypeSupportTest, EnumTextsMatchExactly)
{
    struct Case
    {
        const char* mText;
        int32_t mExpected; // -1: no match, the value stays
    };
    const Case cases[] = {{"listening", 3}, {"Listening", -1}, {"talking", 2}, {"", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText);
        ActingPalette::EnumActiveDuring value;
        value.mVal = 7;
        String text(c.mText);
        const int32_t result = PerformMetaOperation(&value, GetMetaClassDescription<ActingPalette::EnumActiveDuring>(),
                                                    nullptr, eMetaOpId_FromString, nullptr, &text);
        EXPECT_EQ(result, c.mExpected < 0 ? 0 : 1);
        EXPECT_EQ(value.mVal, c.mExpected < 0 ? 7 : c.mExpected);
    }
    ActingPaletteGroup::EnumIdleTransition kind;
    String text;
    ASSERT_EQ(PerformMetaOperation(&kind, GetMetaClassDescription<ActingPaletteGroup::EnumIdleTransition>(), nullptr,
                                   eMetaOpId_ToString, nullptr, &text),
              1);
    EXPECT_EQ(text, String("transitionLinear"));
}

TEST(ActingTypeSupportTest, TransitionMapHandlesGoToTextAndBack)
{
    MetaClassDescription* type = GetMetaClassDescription<Handle<TransitionMap>>();
    struct Case
    {
        const char* mText;
        const char* mName; // null: the handle stays empty
    };
    const Case cases[] = {{"walk", "walk.tmap"}, {"walk.tmap", "walk.tmap"}, {" (empty)", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText);
        Handle<TransitionMap> handle;
        String text(c.mText);
        PerformMetaOperation(&handle, type, nullptr, eMetaOpId_FromString, nullptr, &text);
        if (c.mName == nullptr)
        {
            EXPECT_TRUE(handle.IsEmpty());
            continue;
        }
        EXPECT_EQ(handle.GetObjectName(), Symbol(c.mName));
        String name;
        EXPECT_EQ(PerformMetaOperation(&handle, type, nullptr, eMetaOpId_GetName, nullptr, &name), 1);
        EXPECT_EQ(name, String(static_cast<uint64_t>(Symbol(c.mName).GetCRC())));
    }
}

TEST(ActingTypeSupportTest, TransitionListsAndMapEntriesTakeTheirDefaults)
{
    List<ActingPaletteGroup::ActingPaletteTransition> transitions;
    transitions.RemoveElement(3);
    EXPECT_EQ(transitions.GetSize(), 0);
    transitions.AddElement(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(transitions.GetSize(), 1);
    EXPECT_FLOAT_EQ(transitions.front().mPreDelay, 0.2f);
    EXPECT_FLOAT_EQ(transitions.front().mPostDelay, 0.2f);
    EXPECT_FLOAT_EQ(transitions.front().mFadeTime, 0.4f);
    ActingPaletteGroup::ActingPaletteTransition named;
    named.mTransition = "last";
    transitions.AddElement(0, nullptr, nullptr, nullptr);
    transitions.AddElement(5, nullptr, &named, nullptr);
    ASSERT_EQ(transitions.GetSize(), 3);
    EXPECT_EQ(transitions.back().mTransition, String("last"));

    TransitionMap map;
    const String key("AG_Face");
    map.mTransitionRemappers.SetElement(0, &key, nullptr, nullptr);
    map.mTransitionRemappers.RemoveElement(-1);
    ASSERT_EQ(map.mTransitionRemappers.size(), 1u);
    const TransitionMap::TransitionMapInfo& info = map.mTransitionRemappers[key];
    EXPECT_EQ(info.mPriority, 0);
    for (const float t : {0.0f, 1.0f})
        EXPECT_FLOAT_EQ(AnimatedValueHolder::SampleFloat(info.mRemapper.mRemapKeys, t), t);
}

TEST(ActingTypeSupportTest, PointerArraysLeaveTheirObjectsAlive)
{
    ActingPaletteClass owner;
    ActingPalette* palette = owner.AddPalette();
    ActingResource* resource = palette->AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>());
    {
        DCArray<Ptr<ActingPalette>> palettes;
        palettes.Push(Ptr<ActingPalette>(palette));
        DCArray<ActingResource*> resources;
        resources.Push(resource);
    }
    EXPECT_EQ(owner.FindPaletteByID(palette->miUniqueID), palette);
    EXPECT_EQ(palette->FindResource(Symbol("wave.anm")), resource);
}
} // namespace
