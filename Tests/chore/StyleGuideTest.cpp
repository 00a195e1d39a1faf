// Style guides: the class list, copies, and the stored form with its older layouts.

#include <gtest/gtest.h>

#include "chore/StyleGuide.h"
#include "properties/PropertySet.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// Three classes, each with groups, palettes (with resources and overrides) and an accent palette.
void BuildStyleGuide(StyleGuide& guide)
{
    guide.SetPriority(40);
    for (const char* name : {"calm", "angry", "sad"})
    {
        ActingPaletteClass* mood = guide.AddPaletteClass(true);
        mood->mName = name;
        ActingPaletteGroup* group = mood->AddGroup(String());
        ActingPalette* palette = mood->AddPalette();
        palette->mName = String(name) + " talk";
        palette->mGroupMembershipUID = group->miUniqueID;
        palette->SetFadeTime(0.75f);
        palette->AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>())->SetPriority(3);
        ActingAccentPalette* accent = mood->AddAccentPalette();
        accent->mName = String(name) + " blink";
        accent->AddResource(Symbol("blink.anm"), GetMetaClassDescription<Animation>());
    }
    guide.mPaletteClassPtrs[1]->mAlternateNames.Push(String("furious"));
}

TEST(StyleGuideTest, NewGuidesSetOnlyTheMultiplierRangesWithoutPreferences)
{
    StyleGuide guide;
    EXPECT_EQ(guide.GetPriority(), 0);
    EXPECT_FLOAT_EQ(guide.GetFadeTime(), 0.0f);
    const TRange<float>* multiplier = guide.GetScaleMultiplierRange();
    ASSERT_NE(multiplier, nullptr);
    EXPECT_FLOAT_EQ(multiplier->min, 1.0f);
    EXPECT_FLOAT_EQ(multiplier->max, 1.0f);
    EXPECT_TRUE(guide.mbGeneratesLookAts);
    EXPECT_EQ(guide.mDefPaletteClassID, -1);
    // Every overridable key is made in the guide's own set, the resource groups among them.
    ASSERT_NE(guide.mpOverridableValues, nullptr);
    for (const Symbol& key : {ActingKeys::Priority(), ActingKeys::ContributionRange(), ActingKeys::ResourceGroups(),
                              ActingKeys::ScaleMultiplierRange()})
        EXPECT_NE(guide.mpOverridableValues->FindLocalKeyInfo(key), nullptr) << key.AsString();
}

TEST(StyleGuideTest, ClassesAreFoundByNameAlternateNameAndId)
{
    StyleGuide guide;
    BuildStyleGuide(guide);
    ActingPaletteClass* calm = guide.mPaletteClassPtrs[0];
    ActingPaletteClass* angry = guide.mPaletteClassPtrs[1];
    EXPECT_EQ(guide.mDefPaletteClassID, calm->miUniqueID);
    EXPECT_EQ(guide.FindPaletteClass(String("ANGRY")), angry);
    EXPECT_EQ(guide.FindPaletteClass(String("Furious")), angry);
    calm->mAlternateNames.Push(String("sad"));
    EXPECT_EQ(guide.FindPaletteClass(String("sad")), guide.mPaletteClassPtrs[2].Get());
    EXPECT_EQ(guide.FindPaletteClass(String("bored")), nullptr);
    EXPECT_EQ(guide.FindPaletteClassByID(angry->miUniqueID), angry);
    EXPECT_FALSE(guide.SetDefaultPaletteClass(999));
    EXPECT_EQ(guide.GetUserPaletteClass(), guide.GetUserPaletteClass());
    EXPECT_EQ(guide.mPaletteClassPtrs.GetSize(), 4);
    // The guide's set is every class's parent.
    EXPECT_EQ(angry->GetPriority(), 40);

    guide.RemovePaletteClass(calm->miUniqueID);
    EXPECT_EQ(guide.mDefPaletteClassID, angry->miUniqueID);
    while (guide.mPaletteClassPtrs.GetSize() > 0)
        guide.RemovePaletteClass(guide.mPaletteClassPtrs[0]->miUniqueID);
    EXPECT_EQ(guide.mDefPaletteClassID, -1);
}

TEST(StyleGuideTest, TheTextNamesTheClassesThenTheDefault)
{
    StyleGuide empty;
    String emptyText;
    empty.AppendText(emptyText);
    EXPECT_EQ(emptyText, String("Default: "));

    StyleGuide guide;
    BuildStyleGuide(guide);
    String text("> ");
    guide.AppendText(text);
    EXPECT_EQ(text, String("> calm angry sad Default: calm "));
    ASSERT_TRUE(guide.SetDefaultPaletteClass(guide.mPaletteClassPtrs[2]->miUniqueID));
    String changed;
    guide.AppendText(changed);
    EXPECT_EQ(changed, String("calm angry sad Default: sad "));
}

TEST(StyleGuideTest, CopiesAreDeepAndKeepIds)
{
    StyleGuide guide;
    BuildStyleGuide(guide);
    StyleGuide copy;
    copy.CopyFrom(guide);
    ASSERT_EQ(copy.mPaletteClassPtrs.GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(copy.mPaletteClassPtrs[i].Get(), guide.mPaletteClassPtrs[i].Get());
        EXPECT_EQ(copy.mPaletteClassPtrs[i]->miUniqueID, guide.mPaletteClassPtrs[i]->miUniqueID);
        EXPECT_EQ(copy.mPaletteClassPtrs[i]->mName, guide.mPaletteClassPtrs[i]->mName);
        EXPECT_NE(copy.mPaletteClassPtrs[i]->mPalettePtrs[0].Get(), guide.mPaletteClassPtrs[i]->mPalettePtrs[0].Get());
    }
    EXPECT_EQ(copy.mDefPaletteClassID, guide.mDefPaletteClassID);
    EXPECT_EQ(copy.GetNextUniqueID(false), guide.GetNextUniqueID(false));
    EXPECT_EQ(copy.mPaletteClassPtrs[2]->GetPriority(), 40);
    EXPECT_FLOAT_EQ(copy.mPaletteClassPtrs[2]->mPalettePtrs[0]->GetFadeTime(), 0.75f);
}

TEST(StyleGuideStoredFormTest, AGuideWritesReadsAndWritesTheSameBytes)
{
    StyleGuide guide;
    BuildStyleGuide(guide);
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(guide, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    StyleGuide back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mPaletteClassPtrs.GetSize(), 3);
    EXPECT_EQ(back.mPaletteClassPtrs[1]->mName, String("angry"));
    EXPECT_EQ(back.mPaletteClassPtrs[1]->miUniqueID, guide.mPaletteClassPtrs[1]->miUniqueID);
    EXPECT_EQ(back.mDefPaletteClassID, guide.mDefPaletteClassID);
    EXPECT_EQ(back.GetNextUniqueID(false), guide.GetNextUniqueID(false));
    ActingPalette* palette = back.mPaletteClassPtrs[2]->mPalettePtrs[0];
    EXPECT_EQ(palette->mResourcePtrs[0]->GetPriority(), 3);
    EXPECT_FLOAT_EQ(palette->mResourcePtrs[0]->GetFadeTime(), 0.75f);
    EXPECT_EQ(palette->GetPriority(), 40);
    EXPECT_EQ(back.mPaletteClassPtrs[0]->mAccentPalettePtrs.GetSize(), 1);
    EXPECT_EQ(WriteObject(back), written);
}

// Writes the members alone, as older files stored a guide.
Bytes WriteOlderGuide(StyleGuide& guide)
{
    return WriteStreamWith([&](MetaStream& stream) {
        return MetaOperation_SerializeDefault(&guide, GetMetaClassDescription<StyleGuide>(), nullptr, &stream);
    });
}

TEST(StyleGuideStoredFormTest, OlderByValueClassesConvertWithTheirIds)
{
    StyleGuide older;
    older.mFlags.mFlags = 0;
    for (int32_t id : {4, 9})
    {
        ActingPaletteClass* mood = older.mPaletteClasses.AddDefault();
        mood->miUniqueID = id;
        mood->mName = String::Format("mood %d", id);
        mood->AddPalette()->mName = "talk";
    }
    older.mDefPaletteClassID = 9;
    older.miNextUniqueID = 10;
    const Bytes written = WriteOlderGuide(older);
    StyleGuide back;
    ReadStreamWith(written, [&](MetaStream& stream) {
        EXPECT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<StyleGuide>()), eMetaOp_Succeed);
        EXPECT_NE(stream.GetStreamFlags() & eMetaStreamFlag_Converted, 0u);
        return 0;
    });
    ASSERT_EQ(back.mPaletteClassPtrs.GetSize(), 2);
    EXPECT_EQ(back.mPaletteClasses.GetSize(), 0);
    EXPECT_EQ(back.mPaletteClassPtrs[0]->miUniqueID, 4);
    EXPECT_EQ(back.mPaletteClassPtrs[1]->mName, String("mood 9"));
    EXPECT_EQ(back.mPaletteClassPtrs[1]->mPalettePtrs[0]->mName, String("talk"));
    EXPECT_TRUE(back.mFlags.Test(StyleGuide::kClassesAfterMembers));
    EXPECT_EQ(back.GetDefaultPaletteClass(), back.mPaletteClassPtrs[1].Get());
}

TEST(StyleGuideStoredFormTest, StoredIndexesAndIdsOutOfRangeAreRepaired)
{
    StyleGuide guide;
    BuildStyleGuide(guide);
    guide.mDefPaletteClassIndex = 5;
    guide.mPaletteClassPtrs[2]->miUniqueID = 0;
    const Bytes written = WriteObject(guide);
    StyleGuide back;
    ReadStreamWith(written, [&](MetaStream& stream) {
        EXPECT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<StyleGuide>()), eMetaOp_Succeed);
        EXPECT_NE(stream.GetStreamFlags() & eMetaStreamFlag_Converted, 0u);
        return 0;
    });
    ASSERT_EQ(back.mPaletteClassPtrs.GetSize(), 3);
    EXPECT_EQ(back.mDefPaletteClassID, back.mPaletteClassPtrs[0]->miUniqueID);
    EXPECT_EQ(back.mDefPaletteClassIndex, -1);
    EXPECT_GE(back.mPaletteClassPtrs[2]->miUniqueID, 1);
    EXPECT_NE(back.mPaletteClassPtrs[2]->miUniqueID, back.mPaletteClassPtrs[1]->miUniqueID);
}

TEST(StyleGuideStoredFormTest, GuideHandlesTakeTheStyleExtension)
{
    Handle<StyleGuide> handle;
    String text("hero");
    EXPECT_EQ(PerformMetaOperation(&handle, GetMetaClassDescription<Handle<StyleGuide>>(), nullptr,
                                   eMetaOpId_FromString, nullptr, &text),
              eMetaOp_Succeed);
    EXPECT_EQ(handle.GetObjectName(), Symbol("hero.style"));
}
} // namespace
