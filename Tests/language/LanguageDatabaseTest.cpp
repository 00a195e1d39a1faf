// The older language database: switching the current database, its locale word and language, its
// lookups, line handles resolved through it, and its stored form.

#include <gtest/gtest.h>

#include "LanguageDatabaseTestSupport.h"
#include "LanguageTestSupport.h"
#include "language/LanguageDatabase.h"
#include "meta/MetaOperations.h"
#include "resources/ResourceInfoRequest.h"
#include "support/ConsoleCapture.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using LanguageDatabaseTest = OlderLanguageDatabaseFixture;

TEST_F(LanguageDatabaseTest, SwitchingSetsTheLocaleWordAndTheLanguageOnce)
{
    MakeCachedDatabase("French.langdb", {1});
    MakeCachedDatabase("swedish.langdb", {1});
    SetLanguageDatabase(String("French.langdb"));
    EXPECT_EQ(GetLanguageDatabaseLocaleWord(), String("french"));
    EXPECT_EQ(GameLanguage(), String("french"));
    HandleObjectInfo* record = GetCurrentLanguageDatabase().GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable);

    // The same database again changes nothing, even after the language moved on.
    Prefs().SetKeyValue(Symbol("Game Language"), String("english"));
    SetLanguageDatabase(String("french.langdb"));
    EXPECT_EQ(GameLanguage(), String("english"));

    SetLanguageDatabase(String("swedish.langdb"));
    EXPECT_EQ(GetLanguageDatabaseLocaleWord(), String("english"));
    EXPECT_EQ(GameLanguage(), String("english"));
    EXPECT_FALSE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable);

    for (const char* bad : {"../french.langdb", "lang/french.langdb", "lang\\french.langdb"})
    {
        SCOPED_TRACE(bad);
        SetLanguageDatabase(String(bad));
        EXPECT_EQ(GetCurrentLanguageDatabase().GetObjectName(), Symbol("swedish.langdb"));
    }
    ClearLanguageDatabase();
    EXPECT_TRUE(GetCurrentLanguageDatabase().IsEmpty());
}

TEST_F(LanguageDatabaseTest, LinesAreFoundByIdNameAndFile)
{
    LanguageDatabase* db = MakeCachedDatabase("lookup.langdb", {0, 12, 40});
    db->mLanguageResources[0].mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("intro.wav"));
    EXPECT_EQ(db->GetLanguageResource(12), &db->mLanguageResources[12]);
    EXPECT_EQ(db->GetLanguageResource(13), nullptr);
    EXPECT_EQ(db->FindResourceByName(Symbol("40.langres")), &db->mLanguageResources[40]);
    EXPECT_EQ(db->FindResourceByFile(String("12.wav")), &db->mLanguageResources[12]);
    EXPECT_EQ(db->FindResourceByFile(String("INTRO.wav")), &db->mLanguageResources[0]);
    // A leading number of 0 matches only through the handles' names.
    EXPECT_EQ(db->FindResourceByFile(String("0.wav")), nullptr);
    EXPECT_EQ(db->FindResourceByFile(String("other.wav")), nullptr);
    EXPECT_EQ(db->CreateLanguageResource(-1), nullptr);
}

TEST_F(LanguageDatabaseTest, LineHandlesNameLinesOfTheCurrentDatabase)
{
    MakeCachedDatabase("handles.langdb", {7});
    SetLanguageDatabase(String("handles.langdb"));
    MetaClassDescription* type = GetMetaClassDescription<LanguageResource>();
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol("7.langres");
    EXPECT_EQ(PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_GetResourceInfo, nullptr, &request),
              eMetaOp_Succeed);
    EXPECT_EQ(request.mpObject, GetCurrentLanguageDatabase().GetObject()->GetLanguageResource(7));
    ConsoleCapture console;
    request = ResourceInfoRequest();
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol("8.langres");
    EXPECT_NE(PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_GetResourceInfo, nullptr, &request),
              eMetaOp_Succeed);
    EXPECT_EQ(request.mpObject, nullptr);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_NE(console.Lines()[0].text.find(Symbol("8.langres").AsString()), std::string::npos);
}

TEST_F(LanguageDatabaseTest, AHeldLineHandleFollowsTheCurrentDatabase)
{
    LanguageDatabase* first = MakeCachedDatabase("held_first.langdb", {61});
    LanguageDatabase* second = MakeCachedDatabase("held_second.langdb", {61});
    const Handle<LanguageResource> line = Handle<LanguageResource>::HandleFromName(Symbol("61.langres"));
    SetLanguageDatabase(String("held_first.langdb"));
    EXPECT_EQ(line.GetObject(), first->GetLanguageResource(61));
    // The switch lets the first database be evicted: the handle must not keep its line.
    SetLanguageDatabase(String("held_second.langdb"));
    EXPECT_EQ(line.GetObject(), second->GetLanguageResource(61));
    ClearLanguageDatabase();
    EXPECT_EQ(line.GetObject(), nullptr);
}

TEST(LanguageResourceTest, TextsAreNormalisedAndNoAnimWins)
{
    LanguageResource line;
    line.SetText(String("  a\r\nb\rc \n"));
    EXPECT_EQ(line.mText, String("a\nb\nc"));
    line.SetID(31);
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), Symbol("31.anm"));
    line.SetAnimation(Handle<Animation>::HandleFromName(Symbol("nod.anm")));
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), Symbol("nod.anm"));
    line.mbNoAnim = true;
    EXPECT_TRUE(line.GetAnimationHandle().IsEmpty());
    line.SetFlagsValue(0x010001);
    EXPECT_TRUE(line.mShared);
    EXPECT_FALSE(line.mAllowSharing);
    EXPECT_TRUE(line.mbNoAnim);
    // No "31.wav" can be loaded: the empty stored handle.
    EXPECT_TRUE(line.GetVoiceHandle().IsEmpty());
}

TEST(LanguageDatabaseStoredFormTest, WrittenReadAndWrittenAgainIsTheSameBytes)
{
    LanguageDatabase db;
    db.mName = "english.langdb";
    for (int32_t id : {3, 1})
    {
        LanguageResource& line = db.mLanguageResources[id];
        line.SetID(id);
        line.SetText(String::Format("Line %d.", id));
        line.mPrefix = "NARRATOR";
    }
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(db, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    LanguageDatabase back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    ASSERT_EQ(back.mLanguageResources.size(), 2u);
    EXPECT_EQ(back.FindResourceByName(Symbol("3.langres")), back.GetLanguageResource(3));
    EXPECT_EQ(WriteObject(back), written);
}
} // namespace
