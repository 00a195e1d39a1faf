// A line proxy of the older database: what it copies from the current database and when, copies
// and assignments, making it local, and its stored form (the id alone, the copy taken at load).

#include <gtest/gtest.h>

#include "LanguageDatabaseTestSupport.h"
#include "LanguageTestSupport.h"
#include "language/LanguageResourceProxy.h"
#include "meta/MetaOperations.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
class LanguageResourceProxyTest : public OlderLanguageDatabaseFixture
{
protected:
    void SetUp() override
    {
        OlderLanguageDatabaseFixture::SetUp();
        mEnglish = MakeCachedDatabase("proxy_english.langdb", {7, 8});
        mFrench = MakeCachedDatabase("proxy_french.langdb", {7});
        LanguageResource& line = mEnglish->mLanguageResources[7];
        line.mPrefix = "ANA";
        line.SetText(String("Hello there."));
        line.mShared = true;
        line.mAllowSharing = true;
        line.mbNoAnim = true;
        line.mFlags = Flags(LanguageResource::eFlag_IsSilent);
        line.SetAnimation(Handle<Animation>::HandleFromName(Symbol("hello.anm")));
        mFrench->mLanguageResources[7].SetText(String("Bonjour."));
        SetLanguageDatabase(String("proxy_english.langdb"));
    }
    static LanguageResourceProxy ProxyOf(int32_t id)
    {
        LanguageResourceProxy proxy;
        proxy.mLangID = id;
        return proxy;
    }

    LanguageDatabase* mEnglish = nullptr;
    LanguageDatabase* mFrench = nullptr;
};

TEST_F(LanguageResourceProxyTest, ANewProxyNamesNoLineAndHoldsAnEmptyCopy)
{
    LanguageResourceProxy proxy;
    EXPECT_EQ(proxy.mLangID, -1);
    EXPECT_EQ(proxy.mProxyFlags, 0u);
    EXPECT_TRUE(proxy.GetText(false).empty());
    EXPECT_FALSE(proxy.mCache.mbAllowSharing);
    EXPECT_TRUE(proxy.mCache.mhAnimation.IsEmpty());
    EXPECT_FALSE(proxy.HasResource());
}

TEST_F(LanguageResourceProxyTest, ARefreshCopiesTheWholeLineOfTheCurrentDatabase)
{
    LanguageResourceProxy proxy = ProxyOf(7);
    EXPECT_TRUE(proxy.GetText(false).empty());
    EXPECT_EQ(proxy.GetText(true), String("Hello there."));
    EXPECT_EQ(proxy.GetPrefix(false), String("ANA"));
    EXPECT_TRUE(proxy.mCache.mbShared);
    EXPECT_TRUE(proxy.mCache.mbAllowSharing);
    EXPECT_TRUE(proxy.mCache.mbNoAnim);
    EXPECT_EQ(proxy.mCache.mFlags.mFlags, uint32_t{LanguageResource::eFlag_IsSilent});
    // The stored handle, not the line's effective animation.
    EXPECT_EQ(proxy.mCache.mhAnimation.GetObjectName(), Symbol("hello.anm"));
    EXPECT_TRUE(proxy.mCache.mhVoiceData.IsEmpty());
    EXPECT_EQ(proxy.GetResource(), mEnglish->GetLanguageResource(7));
}

TEST_F(LanguageResourceProxyTest, TheTextFollowsTheDatabaseSwitchOnlyWhenRefreshed)
{
    LanguageResourceProxy proxy = ProxyOf(7);
    proxy.Refresh();
    SetLanguageDatabase(String("proxy_french.langdb"));
    EXPECT_EQ(proxy.GetText(false), String("Hello there."));
    EXPECT_EQ(proxy.GetText(true), String("Bonjour."));
    EXPECT_TRUE(proxy.GetPrefix(false).empty());
}

TEST_F(LanguageResourceProxyTest, AMissingLineEmptiesTheCopyAndNoDatabaseChangesNothing)
{
    LanguageResourceProxy proxy = ProxyOf(8);
    proxy.Refresh();
    EXPECT_EQ(proxy.GetText(false), String("line 8"));
    // The French database lacks line 8.
    SetLanguageDatabase(String("proxy_french.langdb"));
    EXPECT_FALSE(proxy.HasResource());
    proxy.mCache.mbShared = true;
    EXPECT_FALSE(proxy.GetShared()) << "the shared flag is read after a refresh";
    EXPECT_TRUE(proxy.GetText(false).empty());

    LanguageResourceProxy kept = ProxyOf(7);
    kept.Refresh();
    ClearLanguageDatabase();
    EXPECT_EQ(kept.GetText(true), String("Bonjour."));
    EXPECT_EQ(kept.GetResource(), nullptr);
}

TEST_F(LanguageResourceProxyTest, MakingLocalKeepsTheCopyAndForgetsTheId)
{
    LanguageResourceProxy proxy = ProxyOf(7);
    proxy.MakeLocal();
    EXPECT_EQ(proxy.mLangID, -1);
    EXPECT_EQ(proxy.mProxyFlags, uint32_t{LanguageResourceProxy::kFlag_Local});
    SetLanguageDatabase(String("proxy_french.langdb"));
    EXPECT_EQ(proxy.GetText(false), String("Hello there."));

    // A copy of a local proxy has its text and id but not its flags.
    LanguageResourceProxy copy(proxy);
    EXPECT_EQ(copy.GetText(false), String("Hello there."));
    EXPECT_EQ(copy.mLangID, -1);
    EXPECT_EQ(copy.mProxyFlags, 0u);
    // A refresh of a local proxy empties it.
    EXPECT_TRUE(proxy.GetText(true).empty());

    // Without the line nothing changes.
    LanguageResourceProxy missing = ProxyOf(8);
    missing.MakeLocal();
    EXPECT_EQ(missing.mLangID, 8);
    EXPECT_EQ(missing.mProxyFlags, 0u);
}

TEST_F(LanguageResourceProxyTest, AssignmentCopiesIdAndCopyButKeepsItsOwnFlags)
{
    LanguageResourceProxy local = ProxyOf(7);
    local.MakeLocal();
    LanguageResourceProxy source = ProxyOf(8);
    source.Refresh();
    local = source;
    EXPECT_EQ(local.mLangID, 8);
    EXPECT_EQ(local.GetText(false), String("line 8"));
    EXPECT_EQ(local.mProxyFlags, uint32_t{LanguageResourceProxy::kFlag_Local});
}

TEST_F(LanguageResourceProxyTest, OnlyTheIdIsStoredAndLoadingCopiesTheCurrentLine)
{
    LanguageResourceProxy proxy = ProxyOf(7);
    proxy.Refresh();
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(proxy, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    LanguageResourceProxy empty;
    EXPECT_EQ(DefaultSection(written).size(), DefaultSection(WriteObject(empty)).size());

    SetLanguageDatabase(String("proxy_french.langdb"));
    LanguageResourceProxy back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mLangID, 7);
    EXPECT_EQ(back.GetText(false), String("Bonjour."));

    // A line the current database lacks leaves the copy as it was.
    LanguageResourceProxy kept = ProxyOf(8);
    kept.mCache.mText = "kept";
    const Bytes missing = WriteObject(kept);
    ASSERT_EQ(ReadObject(missing, kept), eMetaOp_Succeed);
    EXPECT_EQ(kept.mLangID, 8);
    EXPECT_EQ(kept.GetText(false), String("kept"));
}
} // namespace
