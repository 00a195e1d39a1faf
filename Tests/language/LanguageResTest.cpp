// A line of the newer language database: which entry gives its text, the names of its animation
// and voice, its length, and its resolution through a line handle.

#include <gtest/gtest.h>

#include "LanguageTestSupport.h"
#include "language/LanguageDB.h"
#include "language/LipSync2.h"
#include "meta/MetaOperations.h"
#include "resources/ResourceInfoRequest.h"

namespace
{
LocalizeInfo Selector(uint32_t flags)
{
    LocalizeInfo selector;
    selector.mFlags.mFlags = flags;
    return selector;
}

void AddEntry(LanguageRes& line, uint32_t localInfo, const char* text, const char* prefix = "")
{
    LanguageResLocal* local = line.mLocalData.AddDefault();
    local->mLocalInfo.mFlags.mFlags = localInfo;
    local->mText = text;
    local->mPrefix = prefix;
}

TEST(LanguageResTest, TheBestMatchingEntryGivesTheText)
{
    struct Case
    {
        const char* mpWhat;
        uint32_t mFirst, mSecond, mSelector;
        const char* mpExpected;
    };
    const Case cases[] = {
        // english without flags scores 100, english with the selector's flag 101.
        {"a shared flag counts", 0x001, 0x101, 0x101, "second"},
        {"both foreign: the first wins", 0x003, 0x002, 0x001, "first"},
        {"the language beats a flag", 0x101, 0x002, 0x002, "second"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LanguageRes line;
        AddEntry(line, c.mFirst, "first", "FIRST:");
        AddEntry(line, c.mSecond, "second", "SECOND:");
        EXPECT_EQ(line.GetText(Selector(c.mSelector)), String(c.mpExpected));
    }
    LanguageRes empty;
    EXPECT_TRUE(empty.GetText(Selector(1)).empty());
    EXPECT_TRUE(empty.GetPrefix(Selector(1)).empty());
    EXPECT_EQ(empty.GetLocalData(Selector(1)), nullptr);
}

TEST(LanguageResTest, ExactEntriesAreFoundOrCreatedUnlessResolved)
{
    LanguageRes line;
    AddEntry(line, 0x001, "english");
    EXPECT_EQ(line.FindLocalData(Selector(0x101)), nullptr);
    EXPECT_EQ(line.GetOrCreateLocalData(Selector(0x101), false), nullptr);
    LanguageResLocal* created = line.GetOrCreateLocalData(Selector(0x101), true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(line.mLocalData.GetSize(), 2);
    EXPECT_EQ(line.FindLocalData(Selector(0x101)), created);

    line.mFlags.Set(LanguageRes::kFlag_ResolvedLocalData);
    line.mResolvedLocalData.mText = "resolved";
    line.mResolvedLocalData.mLocalInfo.mFlags.mFlags = 0x003;
    EXPECT_EQ(line.GetText(Selector(0x001)), String("resolved"));
    EXPECT_EQ(line.FindLocalData(Selector(0x001)), nullptr);
    EXPECT_EQ(line.FindLocalData(Selector(0x003)), &line.mResolvedLocalData);
    EXPECT_EQ(line.GetOrCreateLocalData(Selector(0x005), true), nullptr);
}

TEST(LanguageResTest, DefaultResourceNamesComeFromTheIdOrTheAlias)
{
    LanguageRes line;
    line.mID = 2101249;
    EXPECT_EQ(line.GetAnimation().GetObjectName(), Symbol("2101249.anm"));
    EXPECT_EQ(line.GetVoiceHandle(false).GetObjectName(), Symbol("2101249.wav"));
    line.mIDAlias = 2101249;
    EXPECT_EQ(line.GetAnimation().GetObjectName(), Symbol("2101249.anm"));
    line.mIDAlias = 2101250;
    EXPECT_EQ(line.GetAnimation().GetObjectName(), Symbol("2101250.anm"));
    EXPECT_EQ(line.GetVoiceHandle(false).GetObjectName(), Symbol("2101250.wav"));
    // No such sound: the checked handle is null; an assigned voice is never checked.
    EXPECT_TRUE(line.GetVoiceHandle(true).IsEmpty());
    line.mhVoiceData = Handle<SoundData>::HandleFromName(Symbol("missing_voice.wav"));
    EXPECT_EQ(line.GetVoiceHandle(true).GetObjectName(), Symbol("missing_voice.wav"));
    line.mhAnimation = Handle<Animation>::HandleFromName(Symbol("wave.anm"));
    EXPECT_EQ(line.GetAnimation().GetObjectName(), Symbol("wave.anm"));
    line.mFlags.Set(LanguageRes::eFlag_NoAnim);
    EXPECT_TRUE(line.GetAnimation().IsEmpty());
}

class LanguageResLengthTest : public LocalizationFixture
{
protected:
    void TearDown() override
    {
        LipSync2::RemoveProjectCallbacks();
        LipSync2::ResetProjectSettings();
        LocalizationFixture::TearDown();
    }
};

TEST_F(LanguageResLengthTest, LengthsComeFromTheOverrideASilentCommandOrTheText)
{
    struct Case
    {
        const char* mpWhat;
        const char* mpText;
        bool mSilent;
        float mExpected;
    };
    const Case cases[] = {
        {"20 bytes of text", "twenty bytes of text", false, 1.5f},
        {"short text", "Hi.", false, 1.0f},
        {"silent with a length", "{silent 2.5}", true, 2.5f},
        {"only the first silent command counts", "{act wave} {s 2.5} {silent 4}", true, 2.5f},
        {"a first silent command without a length", "{s} {silent 4}", true, 14 * 0.075f},
        {"a length on a voiced line", "{silent 2.5}", false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpWhat);
        LanguageRes line;
        line.mID = 77;
        AddEntry(line, 0x001, c.mpText);
        if (c.mSilent)
            line.mFlags.Set(LanguageRes::eFlag_IsSilent);
        EXPECT_FLOAT_EQ(line.GetLength(Selector(0x001), true), c.mExpected);
    }
}

TEST_F(LanguageResLengthTest, AnOverrideIgnoresTheLineBuffersAndOtherLengthsTakeThem)
{
    LipSync2::InstallProjectCallbacks();
    Prefs().SetKeyValue(Symbol("Enable Lipsync Line Buffers"), true);
    Prefs().SetKeyValue(Symbol("Lipsync Line Start Buffer"), 0.25f);
    Prefs().SetKeyValue(Symbol("Lipsync Line End Buffer"), 0.5f);
    PropertySet::ProcessModifiedSets();
    LanguageRes line;
    line.mID = 78;
    AddEntry(line, 0x001, "twenty bytes of text");
    EXPECT_FLOAT_EQ(line.GetLength(Selector(0x001), true), 2.25f);
    EXPECT_FLOAT_EQ(line.GetLength(Selector(0x001), false), 1.5f);
    line.mLengthOverride = 3.0f;
    EXPECT_FLOAT_EQ(line.GetLength(Selector(0x001), true), 3.0f);
    // Preferences change the estimate.
    Prefs().SetKeyValue(Symbol("Timed Text Seconds Per Letter"), 0.5f);
    line.mLengthOverride = 0.0f;
    EXPECT_FLOAT_EQ(line.EstimateLengthFromText(Selector(0x001)), 10.0f);
}

TEST_F(LocalizationFixture, LineOperationsFindTheLineInTheLoadedDatabases)
{
    LanguageDB db;
    db.mProjectID = 1;
    db.miUniqueID = 1;
    const uint32_t id = MakeLanguageResID(1, 1, 1);
    LanguageRes& stored = db.mLanguageResources[static_cast<ulong32>(id)];
    stored.mID = id;
    stored.mResName = Symbol("greeting.lang");
    AddEntry(stored, 0, "twenty bytes of text");
    db.AddToLoadedList();

    MetaClassDescription* type = GetMetaClassDescription<LanguageRes>();
    LanguageRes probe;
    probe.mID = id;
    float length = -1.0f;
    EXPECT_EQ(PerformMetaOperation(&probe, type, nullptr, eMetaOpId_GetLength, nullptr, &length), eMetaOp_Succeed);
    EXPECT_FLOAT_EQ(length, 1.5f);
    probe.mID = id + 1;
    EXPECT_EQ(PerformMetaOperation(&probe, type, nullptr, eMetaOpId_GetLength, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 0.0f);

    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol("greeting.lang");
    EXPECT_EQ(PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_GetResourceInfo, nullptr, &request),
              eMetaOp_Succeed);
    EXPECT_EQ(request.mpObject, &stored);
    request.mName = Symbol("farewell.lang");
    request.mpObject = nullptr;
    EXPECT_NE(PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_GetResourceInfo, nullptr, &request),
              eMetaOp_Succeed);
    EXPECT_EQ(request.mpObject, nullptr);
}

TEST(LanguageResTest, ClearingResetsTheRecord)
{
    LanguageRes line;
    line.mID = 5;
    line.mIDAlias = 6;
    line.mFlags.Set(LanguageRes::eFlag_IsSilent);
    line.mLengthOverride = 2.0f;
    line.mResolvedLocalData.mText = "x";
    line.mhAnimation = Handle<Animation>::HandleFromName(Symbol("a.anm"));
    AddEntry(line, 1, "text");
    line.Clear();
    EXPECT_EQ(line.mID, 0u);
    EXPECT_EQ(line.mIDAlias, 0u);
    EXPECT_EQ(line.mFlags.mFlags, 0u);
    EXPECT_EQ(line.mLengthOverride, 0.0f);
    EXPECT_TRUE(line.mResolvedLocalData.mText.empty());
    EXPECT_TRUE(line.mhAnimation.IsEmpty());
    EXPECT_EQ(line.mLocalData.GetSize(), 0);
}
} // namespace
