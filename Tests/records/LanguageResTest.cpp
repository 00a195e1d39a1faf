// A localised line: its description (members in stored order, flag names, answers, object
// functions) and its stored form read back.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "language/LanguageRes.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "records/LineDescriptionTestSupport.h"
#include "support/MetaStreamTestSupport.h"

TEST(LanguageResDescription, MembersFlagNamesAndObjectFunctions)
{
    MetaClassDescription* d = GetMetaClassDescription<LanguageRes>();
    EXPECT_STREQ(d->mpExt, "lang");
    EXPECT_EQ(d->mFlags & 0x2000008u, 0x2000008u);
    const char* const kMembers[] = {"mResName",         "mID",        "mIDAlias",        "mhAnimation",
                                    "mhVoiceData",      "mLocalData", "mLengthOverride", "mResolvedLocalData",
                                    "mRecordingStatus", "mFlags"};
    MetaMemberDescription* member = d->mpFirstMember;
    MetaMemberDescription* flags = nullptr;
    for (const char* name : kMembers)
    {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_STREQ(member->mpName, name);
        flags = member;
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->mFlags & MetaMemberDescription::eFlag_FlagSet, uint32_t{MetaMemberDescription::eFlag_FlagSet});
    const FlagNameSet names = FlagNamesOf(*flags);
    const std::set<std::pair<std::string, int32_t>> expected = {
        {"Synthesized", 1}, {"Lipsync ignore text", 2}, {"Hide Subtitles", 4},
        {"Is Voiced", 8},   {"Is Silent", 16},          {"No Anim", 32},
    };
    EXPECT_EQ(names, expected);
    // Lines live inside their database: no heap objects of their own.
    ASSERT_NE(d->mpVTable, nullptr);
    EXPECT_EQ(d->mpVTable->mpNew(), nullptr);

    for (int32_t id :
         {int32_t{eMetaOpId_ScriptLock}, int32_t{eMetaOpId_ScriptUnlock}, int32_t{eMetaOpId_SetupChoreResource}})
    {
        SCOPED_TRACE(id);
        LanguageRes line;
        EXPECT_EQ(PerformMetaOperation(&line, d, nullptr, id, nullptr, nullptr), eMetaOp_Succeed);
    }
}

TEST(LanguageResStoredForm, ReadsBackEveryMember)
{
    LanguageRes line;
    line.mResName = Symbol("guard_halt");
    line.mID = 42;
    line.mIDAlias = 7;
    line.mhAnimation = Handle<Animation>::HandleFromName(Symbol("guard_halt.anm"));
    line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("guard_halt.wav"));
    LanguageResLocal* local = line.mLocalData.AddDefault();
    ASSERT_NE(local, nullptr);
    local->mPrefix = "GUARD:";
    local->mText = "Halt.";
    local->mLocalInfo.mFlags = Flags(2);
    line.mLengthOverride = 1.5f;
    line.mResolvedLocalData.mText = "Stop.";
    line.mRecordingStatus.mVal = 2;
    line.mFlags = Flags(LanguageRes::eFlag_IsVoiced | LanguageRes::eFlag_NoAnim);

    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(line, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    LanguageRes back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mResName, line.mResName);
    EXPECT_EQ(back.mID, 42u);
    EXPECT_EQ(back.mIDAlias, 7u);
    EXPECT_EQ(back.mhAnimation.GetObjectName(), line.mhAnimation.GetObjectName());
    EXPECT_EQ(back.mhVoiceData.GetObjectName(), line.mhVoiceData.GetObjectName());
    ASSERT_EQ(back.mLocalData.GetSize(), 1);
    EXPECT_EQ(back.mLocalData[0].mPrefix, local->mPrefix);
    EXPECT_EQ(back.mLocalData[0].mText, local->mText);
    EXPECT_EQ(back.mLocalData[0].mLocalInfo.mFlags.mFlags, 2u);
    EXPECT_EQ(back.mLengthOverride, 1.5f);
    EXPECT_EQ(back.mResolvedLocalData.mText, line.mResolvedLocalData.mText);
    EXPECT_EQ(back.mRecordingStatus.mVal, 2);
    EXPECT_EQ(back.mFlags.mFlags, line.mFlags.mFlags);
}
