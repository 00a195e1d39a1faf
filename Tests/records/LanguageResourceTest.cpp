// A line of the older language database: its description (members in stored order, flag names,
// answers, object functions), its stored form read back with the name its id gives, and its
// setters and effective animation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/LanguageResource.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "records/LineDescriptionTestSupport.h"
#include "support/MetaStreamTestSupport.h"

TEST(LanguageResourceDescription, MembersFlagNamesAndObjectFunctions)
{
    MetaClassDescription* d = GetMetaClassDescription<LanguageResource>();
    EXPECT_STREQ(d->mpExt, "langres");
    EXPECT_EQ(d->mFlags & 0x2000000u, 0x2000000u);
    const std::vector<std::string> members = {
        "mId",     "mPrefix",       "mText",    "mhAnimation",        "mhVoiceData",
        "mShared", "mAllowSharing", "mbNoAnim", "mpLipsyncAnimation", "mFlags"};
    EXPECT_EQ(MemberNamesOf(d), members);
    const MetaMemberDescription* lipsync = FindMemberNamed(d, "mpLipsyncAnimation");
    ASSERT_NE(lipsync, nullptr);
    EXPECT_EQ(lipsync->mpMemberDesc, GetMetaClassDescription<Ptr<PtrBase>>());
    const MetaMemberDescription* flags = FindMemberNamed(d, "mFlags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->mFlags & MetaMemberDescription::eFlag_FlagSet, uint32_t{MetaMemberDescription::eFlag_FlagSet});
    const FlagNameSet expected = {
        {"Synthesized", 1}, {"Lipsync ignore text", 2}, {"Hide Subtitles", 4}, {"Is Voiced", 8}, {"Is Silent", 16},
    };
    EXPECT_EQ(FlagNamesOf(*flags), expected);
    // Lines live inside their database: no heap objects of their own, but copies in place.
    ASSERT_NE(d->mpVTable, nullptr);
    EXPECT_EQ(d->mpVTable->mpNew(), nullptr);
    EXPECT_NE(d->mpVTable->mpCopyConstruct, nullptr);

    for (int32_t id :
         {int32_t{eMetaOpId_ScriptLock}, int32_t{eMetaOpId_ScriptUnlock}, int32_t{eMetaOpId_SetupChoreResource}})
    {
        SCOPED_TRACE(id);
        LanguageResource line;
        EXPECT_EQ(PerformMetaOperation(&line, d, nullptr, id, nullptr, nullptr), eMetaOp_Succeed);
    }
    EXPECT_NE(FindMetaClassDescription(Symbol("Handle<LanguageResource>")), nullptr);
}

TEST(LanguageResourceStoredForm, ReadsBackEveryStoredMemberAndTakesTheNameOfItsId)
{
    struct Case
    {
        int32_t mId;
        const char* mpName;
        bool mShared;
        bool mAllowSharing;
        bool mNoAnim;
        uint32_t mFlags;
    };
    const Case cases[] = {
        {42, "42.langres", true, false, false,
         LanguageResource::eFlag_IsVoiced | LanguageResource::eFlag_HideSubtitles},
        {-7, "-7.langres", false, true, true, LanguageResource::eFlag_Synthesized},
        {0, "0.langres", false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mId);
        LanguageResource line;
        line.mId = c.mId;
        line.mPrefix = "GUARD:";
        line.mText = "Halt.";
        line.mhAnimation = Handle<Animation>::HandleFromName(Symbol("guard_halt.anm"));
        line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("guard_halt.wav"));
        line.mShared = c.mShared;
        line.mAllowSharing = c.mAllowSharing;
        line.mbNoAnim = c.mNoAnim;
        line.mFlags = Flags(c.mFlags);
        int32_t result = eMetaOp_Fail;
        const Bytes stream = WriteObject(line, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);

        LanguageResource back;
        EXPECT_EQ(back.GetName(), Symbol());
        ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_EQ(back.GetID(), c.mId);
        EXPECT_EQ(back.GetName(), Symbol(c.mpName));
        EXPECT_EQ(back.mPrefix, line.mPrefix);
        EXPECT_EQ(back.mText, line.mText);
        EXPECT_EQ(back.mhAnimation.GetObjectName(), line.mhAnimation.GetObjectName());
        EXPECT_EQ(back.mhVoiceData.GetObjectName(), line.mhVoiceData.GetObjectName());
        EXPECT_EQ(back.mShared, c.mShared);
        EXPECT_EQ(back.mAllowSharing, c.mAllowSharing);
        EXPECT_EQ(back.mbNoAnim, c.mNoAnim);
        EXPECT_EQ(back.mFlags.mFlags, c.mFlags);
    }
}

TEST(LanguageResourceStoredForm, LipsyncPointerIsNeverStored)
{
    LanguageResource line;
    line.SetID(3);
    line.mText = "Hello.";
    const Bytes without = WriteObject(line);
    PtrBase lipsync;
    line.mpLipsyncAnimation = &lipsync;
    EXPECT_EQ(WriteObject(line), without);

    LanguageResource back;
    back.mpLipsyncAnimation = &lipsync;
    ASSERT_EQ(ReadObject(without, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mpLipsyncAnimation.Get(), &lipsync);
    EXPECT_EQ(back.mText, line.mText);
}

TEST(LanguageResource, SetTextNormalisesLineBreaksAndTrims)
{
    struct Case
    {
        const char* mpText;
        const char* mpStored;
    };
    const Case cases[] = {
        {"  one\r\ntwo\rthree \n", "one\ntwo\nthree"},
        {"\t\r\n", ""},
        {"a\r\r\nb", "a\n\nb"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpText);
        LanguageResource line;
        line.SetText(String(c.mpText));
        EXPECT_EQ(line.mText, String(c.mpStored));
    }
}

TEST(LanguageResource, EffectiveAnimation)
{
    struct Case
    {
        const char* mpWhat;
        bool mNoAnim;
        const char* mpAnimation; // null: none set
        const char* mpExpected;  // null: the empty handle
    };
    const Case cases[] = {
        {"no animation wanted, even when one is set", true, "talk.anm", nullptr},
        {"the animation set", false, "talk.anm", "talk.anm"},
        {"named after the id", false, nullptr, "1234.anm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LanguageResource line;
        line.SetID(1234);
        line.mbNoAnim = c.mNoAnim;
        if (c.mpAnimation != nullptr)
            line.mhAnimation = Handle<Animation>::HandleFromName(Symbol(c.mpAnimation));
        const Handle<Animation> animation = line.GetAnimationHandle();
        if (c.mpExpected == nullptr)
            EXPECT_TRUE(animation.IsEmpty());
        else
            EXPECT_EQ(animation.GetObjectName(), Symbol(c.mpExpected));
    }
}
