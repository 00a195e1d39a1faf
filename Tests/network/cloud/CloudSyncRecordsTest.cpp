// The cloud sync records: the wire words, a new file record, and the operations that carry hashes,
// states and conflict choices between the phases of a session.

#include "network/cloud/CloudSyncContainers.h"
#include "network/cloud/CloudSyncRecords.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

CloudFileInfo& AddFile(CloudLocation& location, const char* name, uint32_t state)
{
    CloudFileInfo& file = location.mFiles[String(name)];
    file.mFileName = name;
    file.mState = state;
    return file;
}

TEST(CloudSyncRecordsTest, FileActionWordsParseExactly)
{
    struct Case
    {
        const char* word;
        uint32_t action;
    };
    const std::vector<Case> cases = {
        {"invalid", 0},  {"noaction", 1},         {"upload", 2},  {"download", 3},  {"delete", 4},
        {"conflict", 5}, {"delete_on_server", 6}, {"deleted", 7}, {"error", 8},     {"Upload", 0},
        {"UPLOAD", 0},   {"upload ", 0},          {"", 0},        {"delete_on", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCloudFileAction(String(c.word)), c.action) << c.word;
}

TEST(CloudSyncRecordsTest, WordsOfEveryVocabulary)
{
    EXPECT_STREQ(GetCloudFileActionWord(6), "delete_on_server");
    EXPECT_STREQ(GetCloudFileActionWord(8), "error");
    EXPECT_STREQ(GetCloudFileActionWord(9), "???");
    EXPECT_STREQ(GetCloudRequestKindWord(0), "none");
    EXPECT_STREQ(GetCloudRequestKindWord(3), "Commit");
    EXPECT_STREQ(GetCloudRequestKindWord(4), "???");
    EXPECT_STREQ(GetCloudRequestKindWord(-1), "???");
    EXPECT_STREQ(GetCloudLocationKindWord(1), "userdatasync");
    EXPECT_STREQ(GetCloudLocationKindWord(5), "toolsync");
    EXPECT_EQ(GetCloudLocationKindWord(0), nullptr);
    EXPECT_EQ(GetCloudLocationKindWord(6), nullptr);
    EXPECT_EQ(ParseCloudLocationKind("contentdlc", 10), eCloudLocationKind_ContentDLC);
    EXPECT_EQ(ParseCloudLocationKind("ContentDLC", 10), eCloudLocationKind_None);
    EXPECT_STREQ(GetCloudFileLocalStateWord(4), "unchanged");
    EXPECT_EQ(GetCloudFileLocalStateWord(0), nullptr);
}

TEST(CloudSyncRecordsTest, HashTextsAreThirtyTwoLowerHexDigits)
{
    EXPECT_TRUE(IsCloudHashText(String("0123456789abcdef0123456789abcdef")));
    EXPECT_FALSE(IsCloudHashText(String("0123456789ABCDEF0123456789abcdef")));
    EXPECT_FALSE(IsCloudHashText(String("0123456789abcdef0123456789abcde")));
    EXPECT_FALSE(IsCloudHashText(String("../../../../../../../../x/abcdef")));
    EXPECT_FALSE(IsCloudHashText(String("unknown")));
}

TEST(CloudSyncRecordsTest, NewRecordsStartUnknown)
{
    const CloudFileInfo file;
    EXPECT_EQ(file.mHash, "unknown");
    EXPECT_EQ(file.mPrevHash, "unknown");
    EXPECT_EQ(file.mSavedPrevHash, "unknown");
    EXPECT_EQ(file.mServerHash, "unknown");
    EXPECT_TRUE(file.mFileName.empty() && file.mUploadURL.empty() && file.mDownloadURL.empty());
    EXPECT_EQ(file.mSize, 0);
    EXPECT_EQ(file.mState, 0u);
    const CloudLocation location(String("L"));
    EXPECT_EQ(location.mName, "L");
    EXPECT_EQ(location.mFlags, 0u);
    EXPECT_EQ(location.mRequestID, 0);
    EXPECT_TRUE(location.mFiles.empty());
}

TEST(CloudSyncRecordsTest, BeginSessionClearsTheLastOutcome)
{
    CloudLocation location(String("L"));
    location.mFlags = eCloudLocationFlag_Failed | eCloudLocationFlag_TransferFailed | eCloudLocationFlag_Answered;
    location.mErrorDetail = "old";
    location.mbLockout = location.mbLocalChanged = true;
    location.mCommitAttempts = 3;
    location.mPausedAt = 77;
    AddFile(location, "a", eCloudFileAction_Error).mAction = eCloudFileAction_Upload;
    location.BeginSession(true);
    EXPECT_EQ(location.mFlags, static_cast<uint32_t>(eCloudLocationFlag_Answered));
    EXPECT_TRUE(location.mErrorDetail.empty());
    EXPECT_FALSE(location.mbLockout || location.mbLocalChanged);
    EXPECT_EQ(location.mCommitAttempts, 0);
    EXPECT_EQ(location.mPausedAt, 0u);
    EXPECT_TRUE(location.mbStartSyncSession && location.mbSessionFlag);
    EXPECT_EQ(location.mFiles[String("a")].mState, eCloudFileAction_NoAction);
    EXPECT_EQ(location.mFiles[String("a")].mAction, eCloudFileAction_NoAction);
    EXPECT_FALSE(location.HasFailed());
}

TEST(CloudSyncRecordsTest, CommitHashesFollowTheState)
{
    CloudLocation location(String("L"));
    struct Case
    {
        const char* name;
        uint32_t state;
        const char* expectedHash;
    };
    const std::vector<Case> cases = {
        {"deleted", eCloudFileAction_Delete, ""},
        {"downloaded", eCloudFileAction_Download, "server"},
        {"kept", eCloudFileAction_NoAction, "server"},
        {"uploaded", eCloudFileAction_Upload, "local"},
        {"conflicting", eCloudFileAction_Conflict, "local"},
    };
    for (const Case& c : cases)
    {
        CloudFileInfo& file = AddFile(location, c.name, c.state);
        file.mHash = "local";
        file.mServerHash = "server";
        file.mPrevHash = "before";
    }
    location.SavePrevHashes();
    for (auto& [name, file] : location.mFiles)
        file.mPrevHash = "moved by an answer";
    location.PrepareCommitHashes();
    for (const Case& c : cases)
    {
        const CloudFileInfo& file = location.mFiles[String(c.name)];
        EXPECT_EQ(file.mHash, c.expectedHash) << c.name;
        EXPECT_EQ(file.mPrevHash, "before") << c.name;
    }
}

TEST(CloudSyncRecordsTest, PromoteAndClearServerHashes)
{
    CloudLocation location(String("L"));
    const uint32_t states[] = {eCloudFileAction_NoAction, eCloudFileAction_Delete, eCloudFileAction_Deleted,
                               eCloudFileAction_Upload};
    const char* names[] = {"n", "d", "x", "u"};
    for (int i = 0; i < 4; ++i)
    {
        CloudFileInfo& file = AddFile(location, names[i], states[i]);
        file.mPrevHash = "prev";
        file.mServerHash = "server";
    }
    location.PromoteServerHashes();
    EXPECT_EQ(location.mFiles[String("n")].mPrevHash, "server");
    EXPECT_EQ(location.mFiles[String("d")].mPrevHash, "");
    EXPECT_EQ(location.mFiles[String("x")].mPrevHash, "");
    EXPECT_EQ(location.mFiles[String("u")].mPrevHash, "prev");
    location.ClearDeletedServerHashes();
    EXPECT_EQ(location.mFiles[String("x")].mServerHash, "");
    EXPECT_EQ(location.mFiles[String("d")].mServerHash, "server");
}

TEST(CloudSyncRecordsTest, ConflictResolutionTable)
{
    struct Case
    {
        const char* label;
        const char* upload;
        const char* download;
        const char* hash;
        const char* serverHash;
        bool keepLocal;
        bool resolved;
        uint32_t state;
    };
    const std::vector<Case> cases = {
        {"both urls, local", "u", "d", "h", "s", true, true, eCloudFileAction_Upload},
        {"both urls, server", "u", "d", "h", "s", false, true, eCloudFileAction_Download},
        {"upload only, no server hash, local", "u", "", "h", "", true, true, eCloudFileAction_Upload},
        {"upload only, no server hash, server", "u", "", "h", "", false, true, eCloudFileAction_Delete},
        {"upload only, server hash", "u", "", "h", "s", true, false, eCloudFileAction_Conflict},
        {"download only, no local hash, local", "", "d", "", "s", true, true, eCloudFileAction_DeleteOnServer},
        {"download only, no local hash, server", "", "d", "", "s", false, true, eCloudFileAction_Download},
        {"download only, local hash", "", "d", "h", "s", false, false, eCloudFileAction_Conflict},
        {"no urls", "", "", "h", "s", true, false, eCloudFileAction_Conflict},
    };
    for (const Case& c : cases)
    {
        CloudFileInfo file;
        file.mState = eCloudFileAction_Conflict;
        file.mUploadURL = c.upload;
        file.mDownloadURL = c.download;
        file.mHash = c.hash;
        file.mServerHash = c.serverHash;
        file.mPrevHash = "prev";
        file.mSize = 40;
        EXPECT_EQ(file.ResolveConflict(c.keepLocal), c.resolved) << c.label;
        EXPECT_EQ(file.mState, c.state) << c.label;
        EXPECT_EQ(file.mAction, c.state) << c.label;
        EXPECT_EQ(file.mSize, c.state == eCloudFileAction_Download ? 0 : 40) << c.label;
        EXPECT_EQ(file.mPrevHash, c.state == eCloudFileAction_DeleteOnServer ? "s" : "prev") << c.label;
    }
    CloudFileInfo other;
    other.mState = eCloudFileAction_Upload;
    other.mUploadURL = other.mDownloadURL = "x";
    EXPECT_FALSE(other.ResolveConflict(true));
    EXPECT_EQ(other.mState, eCloudFileAction_Upload);
    EXPECT_EQ(other.mAction, eCloudFileAction_Invalid);
}

TEST(CloudSyncRecordsTest, LocationResolvesWhenAnyFileResolves)
{
    CloudLocation stuck(String("stuck"));
    CloudFileInfo& only = AddFile(stuck, "a", eCloudFileAction_Conflict);
    only.mDownloadURL = "d";
    only.mHash = "h";
    stuck.mFlags = eCloudLocationFlag_Failed;
    EXPECT_FALSE(stuck.ResolveConflicts(false));
    EXPECT_EQ(stuck.mFlags, static_cast<uint32_t>(eCloudLocationFlag_Failed));

    CloudLocation mixed(String("mixed"));
    AddFile(mixed, "a", eCloudFileAction_Conflict).mDownloadURL = "d";
    CloudFileInfo& b = AddFile(mixed, "b", eCloudFileAction_Conflict);
    b.mUploadURL = b.mDownloadURL = "x";
    mixed.mFlags = eCloudLocationFlag_Failed;
    EXPECT_TRUE(mixed.ResolveConflicts(true));
    EXPECT_EQ(mixed.mFlags, static_cast<uint32_t>(eCloudLocationFlag_TransfersNeeded));
    EXPECT_EQ(b.mState, eCloudFileAction_Upload);
}

TEST(CloudSyncRecordsTest, FailureAndLocalChangeChecks)
{
    CloudLocation empty(String("e"));
    EXPECT_FALSE(empty.HasFailed());
    EXPECT_FALSE(empty.HasFileInState(eCloudFileAction_NoAction));
    EXPECT_FALSE(empty.UpdateLocalChanged());
    empty.mErrorDetail = "ParseError";
    EXPECT_TRUE(empty.HasFailed());
    empty.mErrorDetail.clear();
    empty.mFlags = eCloudLocationFlag_TransferFailed;
    EXPECT_TRUE(empty.HasFailed());

    CloudLocation location(String("L"));
    AddFile(location, "a", eCloudFileAction_Upload);
    EXPECT_FALSE(location.UpdateLocalChanged());
    AddFile(location, "b", eCloudFileAction_Error);
    EXPECT_TRUE(location.HasFailed());
    AddFile(location, "c", eCloudFileAction_Delete);
    EXPECT_TRUE(location.UpdateLocalChanged());
    location.mFiles[String("c")].mState = eCloudFileAction_NoAction;
    EXPECT_TRUE(location.UpdateLocalChanged()); // sticky until the next session
}

TEST(CloudSyncRecordsTest, RecordsAndTheirMapsAreDescribed)
{
    struct Case
    {
        MetaClassDescription* type;
        const char* name;
        bool container;
    };
    const Case cases[] = {
        {GetMetaClassDescription<CloudFileInfo>(), "NetworkCloudSyncFileManager::CloudFileInfo", false},
        {GetMetaClassDescription<CloudLocation>(), "CloudLocation", false},
        {GetMetaClassDescription<CloudSyncCallbacks>(), "CloudSyncCallbacks", false},
        {GetMetaClassDescription<Map<String, CloudFileInfo>>(),
         "Map<String,NetworkCloudSyncFileManager::CloudFileInfo,less<String>>", true},
        {GetMetaClassDescription<Map<String, CloudLocation>>(), "Map<String,CloudLocation,less<String>>", true},
        {GetMetaClassDescription<Map<String, CloudSyncCallbacks>>(), "Map<String,CloudSyncCallbacks,less<String>>",
         true},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.type, nullptr) << c.name;
        EXPECT_EQ(std::string(c.type->GetName().c_str()), c.name);
        if (!c.container)
        {
            EXPECT_EQ(c.type->mpFirstMember, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(c.type->mpFirstMember, nullptr) << c.name;
        EXPECT_STREQ(c.type->mpFirstMember->mpName, "Baseclass_ContainerInterface") << c.name;
    }

    // The map's element description makes and copies records whole.
    Map<String, CloudFileInfo> files;
    files[String("a")].mServerHash = "s";
    MetaClassDescription* type = GetMetaClassDescription<Map<String, CloudFileInfo>>();
    auto* made = static_cast<Map<String, CloudFileInfo>*>(type->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->empty());
    type->Delete(made);
    alignas(Map<String, CloudFileInfo>) unsigned char storage[sizeof(Map<String, CloudFileInfo>)];
    type->CopyConstruct(storage, &files);
    auto* copy = reinterpret_cast<Map<String, CloudFileInfo>*>(storage);
    ASSERT_EQ(copy->size(), 1u);
    EXPECT_EQ((*copy)[String("a")].mServerHash, "s");
    EXPECT_EQ((*copy)[String("a")].mHash, "unknown");
    type->Destroy(storage);
}

} // namespace
