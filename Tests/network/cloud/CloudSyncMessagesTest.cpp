// The cloud sync texts: the request envelope and body as the service expects them byte for byte,
// the checks and rules of the answer reader (a refused answer changes nothing), and the manifest
// written through a temporary file and read back.

#include "CloudTestSupport.h"
#include "network/ServiceJson.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr const char* kMessagesTargetName = "<cloud messages target>";

class CloudSyncMessagesTest : public ::testing::Test
{
protected:
    void WriteFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    CloudLocation MakeLocation(const char* name, int32_t kind, int32_t request)
    {
        CloudLocation location{String(name)};
        location.mKind = kind;
        location.mRequestKind = request;
        location.mTargetLocation = Symbol(kMessagesTargetName);
        return location;
    }
    // A record as a first scan leaves it: the hash of the file, the new record's "unknown" texts.
    CloudFileInfo& ScanFile(CloudLocation& location, const char* name)
    {
        CloudFileInfo& file = location.mFiles[String(name)];
        file.mFileName = name;
        NetworkCloudSyncFileManager::RefreshFileState(file, Ptr<ResourceConcreteLocation>(&mTarget), false);
        return file;
    }
    static String Text(const std::string& text) { return String(text.c_str(), text.size()); }

    TempFolder mTargetFolder{"cloud_messages_target"};
    TestFolderLocation mTarget{mTargetFolder.mPath, kMessagesTargetName};
    TempFolder mUserFolder{"cloud_messages_user"};
    TestFolderLocation mUser{mUserFolder.mPath, kCloudUserLocationName};
};

TEST_F(CloudSyncMessagesTest, FirstSyncRequestOfOneFile)
{
    WriteFile(mTargetFolder.mPath, "save.dat", "hello world\n");
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Sync);
    ScanFile(location, "save.dat");
    location.BeginSession(true);
    String request;
    ASSERT_TRUE(NetworkCloudSync::BuildSessionRequest(location, request));
    const std::string expected =
        std::string("{\"action\":\"Sync\",\"start_sync_session\":true,\"disable_sync_lock\":false,"
                    "\"disable_transactions\":false,\"requestid\":1,\"request\":{\"type\":\"userdatasync\","
                    "\"location\":\"L\",\"status\":\"success\",\"numfiles\":1,\"conflicts\":0,\"errors\":0,"
                    "\"files\":[{\"action\":\"noaction\",\"filename\":\"save.dat\",\"hash\":\"") +
        kCloudHelloHash +
        "\",\"size\":12,\"filetime\":0,\"prevfiletime\":0,\"prevhash\":\"unknown\",\"serverhash\":\"unknown\","
        "\"state\":\"changed\"}]}}";
    EXPECT_EQ(std::string(request.c_str()), expected);
    EXPECT_EQ(location.mRequestID, 1);

    // The next request of the session no longer starts one.
    String second;
    ASSERT_TRUE(NetworkCloudSync::BuildSessionRequest(location, second));
    EXPECT_EQ(std::string(second.c_str()).substr(0, 60),
              "{\"action\":\"Sync\",\"start_sync_session\":false,\"disable_sync_lo");
    EXPECT_NE(std::string(second.c_str()).find("\"requestid\":2,"), std::string::npos);
}

TEST_F(CloudSyncMessagesTest, RequestsThatCannotBeBuilt)
{
    struct Case
    {
        const char* label;
        int32_t kind;
        int32_t request;
        bool start;
        uint32_t localState;
    };
    const std::vector<Case> cases = {
        {"no request", eCloudLocationKind_UserDataSync, eCloudRequestKind_None, false, eCloudFileLocalState_New},
        {"no kind", eCloudLocationKind_None, eCloudRequestKind_Sync, false, eCloudFileLocalState_New},
        {"unscanned file", eCloudLocationKind_ToolSync, eCloudRequestKind_Sync, false, eCloudFileLocalState_Unknown},
        {"session start on a commit", eCloudLocationKind_ToolSync, eCloudRequestKind_Commit, true,
         eCloudFileLocalState_New},
    };
    for (const Case& c : cases)
    {
        CloudLocation location = MakeLocation("L", c.kind, c.request);
        location.mbStartSyncSession = c.start;
        location.mFiles[String("a")].mLocalState = c.localState;
        String out("untouched");
        EXPECT_FALSE(NetworkCloudSync::BuildSessionRequest(location, out)) << c.label;
        EXPECT_EQ(out, "untouched") << c.label;
        EXPECT_EQ(location.mRequestID, 0) << c.label;
    }
}

TEST_F(CloudSyncMessagesTest, BodyCountsEmptyFilesOnDiskWithoutListingThem)
{
    WriteFile(mTargetFolder.mPath, "empty.txt", "");
    CloudLocation location = MakeLocation("L", eCloudLocationKind_ContentDLC, eCloudRequestKind_Sync);
    ScanFile(location, "empty.txt");
    // A missing file of size 0 is listed: only an empty file on disk is left out.
    CloudFileInfo& gone = location.mFiles[String("gone\x1f\"\\.txt")];
    gone.mFileName = "gone\x1f\"\\.txt";
    gone.mLocalState = eCloudFileLocalState_Deleted;
    gone.mAction = 12;
    String body;
    ASSERT_TRUE(location.WriteSessionBody(body));
    EXPECT_EQ(std::string(body.c_str()),
              "{\"type\":\"contentdlc\",\"location\":\"L\",\"status\":\"success\",\"numfiles\":2,\"conflicts\":0,"
              "\"errors\":0,\"files\":[{\"action\":\"???\",\"filename\":\"gone\\u001F\\\"\\\\.txt\",\"hash\":"
              "\"unknown\",\"size\":0,\"filetime\":0,\"prevfiletime\":0,\"prevhash\":\"unknown\",\"serverhash\":"
              "\"unknown\",\"state\":\"deleted\"}]}");
}

TEST_F(CloudSyncMessagesTest, AFileRemovedBehindTheFolderListingIsListedAsMissing)
{
    // A folder location as the engine makes them: it keeps a listing of its files.
    TempFolder folder{"cloud_messages_listed"};
    std::ofstream(folder.mPath / "save.dat", std::ios::binary) << "hello world\n";
    std::ofstream(folder.mPath / "empty.txt", std::ios::binary) << "";
    const char* listedName = "<cloud messages listed>";
    ResourceConcreteLocation_Directory listed{
        Symbol(listedName), ResourceDirectory::Create(String((folder.mPath.string() + "/").c_str()), true)};
    // The listing still names save.dat, which can no longer be opened.
    std::filesystem::remove(folder.mPath / "save.dat");
    ASSERT_TRUE(listed.HasResource(Symbol("save.dat")));
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Sync);
    location.mTargetLocation = Symbol(listedName);
    for (const char* name : {"empty.txt", "save.dat"})
    {
        CloudFileInfo& file = location.mFiles[String(name)];
        file.mFileName = name;
        NetworkCloudSyncFileManager::RefreshFileState(file, Ptr<ResourceConcreteLocation>(&listed), false);
    }
    EXPECT_EQ(location.mFiles[String("save.dat")].mSize, 0);
    String body;
    ASSERT_TRUE(location.WriteSessionBody(body));
    EXPECT_EQ(std::string(body.c_str()),
              "{\"type\":\"userdatasync\",\"location\":\"L\",\"status\":\"success\",\"numfiles\":2,\"conflicts\":0,"
              "\"errors\":0,\"files\":[{\"action\":\"invalid\",\"filename\":\"save.dat\",\"hash\":\"\",\"size\":0,"
              "\"filetime\":0,\"prevfiletime\":0,\"prevhash\":\"unknown\",\"serverhash\":\"unknown\",\"state\":"
              "\"deleted\"}]}");
}

TEST_F(CloudSyncMessagesTest, ACommitAnswerKeepsTheHashADownloadWasStagedBy)
{
    struct Case
    {
        const char* label;
        int32_t kind;
        int32_t request;
        uint32_t action;
        uint32_t state;
        const char* serverHash; // after the answer
    };
    const std::vector<Case> cases = {
        {"user data, staged download", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit,
         eCloudFileAction_Download, eCloudFileAction_Download, kCloudHelloHash},
        {"content patch, staged download", eCloudLocationKind_ContentPatch, eCloudRequestKind_Commit,
         eCloudFileAction_Download, eCloudFileAction_Download, kCloudHelloHash},
        {"tool data, staged download", eCloudLocationKind_ToolSync, eCloudRequestKind_Commit, eCloudFileAction_Download,
         eCloudFileAction_Download, kCloudHelloHash},
        // Written in place, never staged: the answer's hash is taken.
        {"downloadable content", eCloudLocationKind_ContentDLC, eCloudRequestKind_Commit, eCloudFileAction_Download,
         eCloudFileAction_Download, kCloudOtherHash},
        {"an upload", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit, eCloudFileAction_Upload,
         eCloudFileAction_Upload, kCloudOtherHash},
        {"a Sync answer", eCloudLocationKind_UserDataSync, eCloudRequestKind_Sync, eCloudFileAction_Download,
         eCloudFileAction_Download, kCloudOtherHash},
    };
    for (const Case& c : cases)
    {
        CloudLocation location = MakeLocation("L", c.kind, c.request);
        CloudFileInfo& file = location.mFiles[String("save.dat")];
        file.mFileName = "save.dat";
        file.mAction = c.action;
        file.mState = c.state;
        file.mServerHash = kCloudHelloHash;
        file.mServerSize = 12;
        const std::string answer =
            std::string("{\"location\":\"L\",\"status\":\"success\",\"errors\":0,\"conflicts\":0,"
                        "\"numfiles\":1,\"type\":\"") +
            GetCloudLocationKindWord(c.kind) +
            "\",\"files\":[{\"filename\":\"save.dat\",\"action\":\"noaction\",\"serverhash\":\"" + kCloudOtherHash +
            "\",\"serversize\":12}]}";
        ASSERT_TRUE(NetworkCloudSync::ReadSessionResponse(location, Text(answer))) << c.label;
        EXPECT_EQ(file.mServerHash, c.serverHash) << c.label;
        EXPECT_EQ(file.mState, eCloudFileAction_NoAction) << c.label;
        // What the commit moves is the copy the record names.
        if (c.request == eCloudRequestKind_Commit && c.kind != eCloudLocationKind_ContentDLC &&
            c.action == eCloudFileAction_Download)
        {
            EXPECT_EQ(NetworkCloudSyncFileManager::StagingName(file),
                      String((std::string(kCloudHelloHash) + "_save.dat").c_str()))
                << c.label;
        }
    }
}

TEST_F(CloudSyncMessagesTest, AnswerChecksRefuseWithoutChangingAnything)
{
    const std::string valid = "\"location\":\"L\",\"requestid\":8,\"status\":\"success\",\"errors\":0,"
                              "\"conflicts\":0,\"type\":\"userdatasync\",";
    const std::string oneFile = "\"numfiles\":1,\"files\":[{\"filename\":\"a\",\"action\":\"upload\"}]";
    struct Case
    {
        const char* label;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"location\":"},
        {"an array", "[1]"},
        {"another location", "{\"location\":\"M\"," + valid.substr(15) + oneFile + "}"},
        {"an older request id", "{" + valid.substr(0, 27) + "7" + valid.substr(28) + oneFile + "}"},
        {"a failed status", "{\"location\":\"L\",\"requestid\":8,\"status\":\"failure\",\"errors\":0,\"conflicts\":0,"
                            "\"type\":\"userdatasync\"," +
                                oneFile + "}"},
        {"errors not an integer", "{\"location\":\"L\",\"requestid\":8,\"status\":\"success\",\"errors\":1.5,"
                                  "\"conflicts\":0,\"type\":\"userdatasync\"," +
                                      oneFile + "}"},
        {"another type", "{\"location\":\"L\",\"requestid\":8,\"status\":\"success\",\"errors\":0,\"conflicts\":0,"
                         "\"type\":\"toolsync\"," +
                             oneFile + "}"},
        {"more files than numfiles", "{" + valid +
                                         "\"numfiles\":2,\"files\":[{\"filename\":\"a\"},{\"filename\":"
                                         "\"b\"},{\"filename\":\"c\"}]}"},
        {"files without numfiles", "{" + valid + "\"numfiles\":0,\"files\":[{\"filename\":\"a\"}]}"},
        {"a file without a name", "{" + valid + "\"numfiles\":1,\"files\":[{\"action\":\"upload\"}]}"},
        {"a name leaving the folder", "{" + valid + "\"numfiles\":1,\"files\":[{\"filename\":\"../x\"}]}"},
        {"a name with a folder", "{" + valid + "\"numfiles\":1,\"files\":[{\"filename\":\"sub/x\"}]}"},
        {"a name with a zero byte", "{" + valid + "\"numfiles\":1,\"files\":[{\"filename\":\"x\\u0000y\"}]}"},
        {"a download named by no digest", "{" + valid +
                                              "\"numfiles\":1,\"files\":[{\"filename\":\"a\",\"action\":"
                                              "\"download\",\"serverhash\":\"../../evil\"}]}"},
        {"a download of an upper-case digest",
         "{" + valid +
             "\"numfiles\":1,\"files\":[{\"filename\":\"a\",\"action\":\"download\",\"serverhash\":"
             "\"6F5902AC237024BDD0C176CB93063DC4\"}]}"},
        // A damaged manifest of the user folder, read at every start, nests this deep.
        {"200,000 nested arrays", std::string(200000, '[') + std::string(200000, ']')},
        {"a file entry nesting past the bound", "{" + valid + "\"numfiles\":1,\"files\":[{\"filename\":\"a\",\"x\":" +
                                                    std::string(kMaxServiceJsonDepth - 2, '[') +
                                                    std::string(kMaxServiceJsonDepth - 2, ']') + "}]}"},
    };
    for (const Case& c : cases)
    {
        CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Sync);
        location.mRequestID = 8;
        CloudFileInfo& a = location.mFiles[String("a")];
        a.mFileName = "a";
        a.mState = eCloudFileAction_NoAction;
        EXPECT_FALSE(NetworkCloudSync::ReadSessionResponse(location, Text(c.answer))) << c.label;
        EXPECT_EQ(location.mFiles.size(), 1u) << c.label;
        EXPECT_EQ(a.mState, eCloudFileAction_NoAction) << c.label;
        EXPECT_EQ(a.mServerHash, "unknown") << c.label;
        EXPECT_EQ(location.mFlags, 0u) << c.label;
    }
}

TEST_F(CloudSyncMessagesTest, SyncAnswerSetsStatesActionsAndServerValues)
{
    CloudLocation location = MakeLocation("L", eCloudLocationKind_None, eCloudRequestKind_Sync);
    location.mRequestID = 3;
    location.mFiles[String("kept")].mFileName = "kept";
    location.mFiles[String("kept")].mServerHash = "old";
    const std::string answer =
        "{\"location\":\"L\",\"requestid\":3,\"status\":\"success\",\"errors\":0,\"conflicts\":1,\"numfiles\":3,"
        "\"type\":\"contentpatch\",\"files\":["
        "{\"filename\":\"a\",\"action\":\"download\",\"serverhash\":\"6f5902ac237024bdd0c176cb93063dc4\","
        "\"serversize\":5000000000,\"serverfiletime\":-4,\"downloadurl\":\"http://d/a\",\"handlerid\":\"h\"},"
        "{\"filename\":\"b\",\"action\":\"conflict\",\"serversize\":1.5,\"serverfiletime\":\"12\"},"
        "{\"filename\":\"c\",\"action\":\"Upload\",\"uploadurl\":7}]}";
    ASSERT_TRUE(NetworkCloudSync::ReadSessionResponse(location, Text(answer)));
    EXPECT_EQ(location.mKind, eCloudLocationKind_ContentPatch);
    const CloudFileInfo& a = location.mFiles[String("a")];
    EXPECT_EQ(a.mFileName, "a");
    EXPECT_EQ(a.mState, eCloudFileAction_Download);
    EXPECT_EQ(a.mAction, eCloudFileAction_Download);
    EXPECT_EQ(a.mServerSize, 5000000000);
    EXPECT_EQ(a.mServerFileTime, -4);
    EXPECT_EQ(a.mDownloadURL, "http://d/a");
    EXPECT_EQ(a.mHandlerID, "h");
    const CloudFileInfo& b = location.mFiles[String("b")];
    EXPECT_EQ(b.mState, eCloudFileAction_Conflict);
    EXPECT_EQ(b.mServerSize, 0);
    EXPECT_EQ(b.mServerFileTime, 0);
    EXPECT_EQ(b.mServerHash, "");
    const CloudFileInfo& c = location.mFiles[String("c")];
    EXPECT_EQ(c.mState, eCloudFileAction_Invalid);
    EXPECT_EQ(c.mUploadURL, "");
    EXPECT_EQ(location.mFiles[String("kept")].mServerHash, "old");
    EXPECT_EQ(location.mFlags, static_cast<uint32_t>(eCloudLocationFlag_TransfersNeeded));
}

TEST_F(CloudSyncMessagesTest, ResyncKeepsAResolvedDeleteOnServer)
{
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Resync);
    CloudFileInfo& a = location.mFiles[String("a")];
    a.mFileName = "a";
    a.mState = eCloudFileAction_DeleteOnServer;
    a.mAction = eCloudFileAction_Conflict;
    const std::string answer = "{\"location\":\"L\",\"status\":\"success\",\"errors\":0,\"conflicts\":1,\"numfiles\":"
                               "1,\"type\":\"userdatasync\",\"files\":[{\"filename\":\"a\",\"action\":\"conflict\"}]}";
    ASSERT_TRUE(NetworkCloudSync::ReadSessionResponse(location, Text(answer)));
    EXPECT_EQ(a.mState, eCloudFileAction_DeleteOnServer);
    EXPECT_EQ(a.mAction, eCloudFileAction_Conflict); // only a Sync answer sets the action
    EXPECT_EQ(location.mFlags, 0u);
}

TEST_F(CloudSyncMessagesTest, CommitAnswerKeepsActionsOfKnownFiles)
{
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit);
    CloudFileInfo& known = location.mFiles[String("known")];
    known.mFileName = "known";
    known.mAction = eCloudFileAction_Upload;
    known.mState = eCloudFileAction_Upload;
    const std::string answer =
        "{\"location\":\"L\",\"status\":\"success\",\"errors\":0,\"conflicts\":0,\"numfiles\":"
        "2,\"type\":\"userdatasync\",\"files\":[{\"filename\":\"known\",\"action\":\"noaction\"},"
        "{\"filename\":\"new\",\"action\":\"delete\"}]}";
    ASSERT_TRUE(NetworkCloudSync::ReadSessionResponse(location, Text(answer)));
    EXPECT_EQ(known.mAction, eCloudFileAction_Upload);
    EXPECT_EQ(known.mState, eCloudFileAction_NoAction);
    const CloudFileInfo& created = location.mFiles[String("new")];
    EXPECT_EQ(created.mAction, eCloudFileAction_Delete);
    EXPECT_EQ(created.mState, eCloudFileAction_NoAction);
    EXPECT_EQ(location.mFlags, 0u);
}

TEST_F(CloudSyncMessagesTest, EmptyFileListsThatAreAccepted)
{
    const char* lists[] = {"\"numfiles\":0,\"files\":[]", "\"numfiles\":0,\"files\":null", "\"numfiles\":0"};
    for (const char* list : lists)
    {
        CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Sync);
        const std::string answer = std::string("{\"location\":\"L\",\"status\":\"success\",\"errors\":0,"
                                               "\"conflicts\":0,\"type\":\"userdatasync\",") +
                                   list + "}";
        EXPECT_TRUE(NetworkCloudSync::ReadSessionResponse(location, Text(answer))) << list;
    }
}

TEST_F(CloudSyncMessagesTest, ManifestIsReplacedWholeAndReadBack)
{
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit);
    WriteFile(mUserFolder.mPath, "L.mft", "old manifest");
    const String body("{\"type\":\"userdatasync\",\"location\":\"L\"}");
    ASSERT_TRUE(location.WriteManifest(body));
    EXPECT_EQ(ReadFile(mUserFolder.mPath / "L.mft"), body.c_str());
    EXPECT_FALSE(std::filesystem::exists(mUserFolder.mPath / "L.mft.tmp"));
    String text;
    ASSERT_TRUE(NetworkCloudSync::ReadManifest(location, text));
    EXPECT_EQ(text, body);

    // A manifest that cannot be written leaves the old one.
    mUser.mRefuseCreate = true;
    EXPECT_FALSE(location.WriteManifest(String("{}")));
    EXPECT_EQ(ReadFile(mUserFolder.mPath / "L.mft"), body.c_str());
}

TEST_F(CloudSyncMessagesTest, EmptyManifestIsDeletedAndMissingOneIsNoRead)
{
    CloudLocation location = MakeLocation("E", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit);
    String text("kept");
    EXPECT_FALSE(NetworkCloudSync::ReadManifest(location, text));
    WriteFile(mUserFolder.mPath, "E.mft", "");
    EXPECT_FALSE(NetworkCloudSync::ReadManifest(location, text));
    EXPECT_FALSE(std::filesystem::exists(mUserFolder.mPath / "E.mft"));
    EXPECT_EQ(text, "kept");
    bool bad = false;
    EXPECT_FALSE(ReadStreamToString(Ptr<DataStream>(), text, bad));
    EXPECT_TRUE(bad);
}

TEST_F(CloudSyncMessagesTest, CommittedBodyReadsBackAsAnAnswer)
{
    WriteFile(mTargetFolder.mPath, "save.dat", "hello world\n");
    CloudLocation location = MakeLocation("L", eCloudLocationKind_UserDataSync, eCloudRequestKind_Commit);
    CloudFileInfo& file = ScanFile(location, "save.dat");
    file.mAction = eCloudFileAction_Upload;
    file.mServerHash = kCloudHelloHash;
    String body;
    location.WriteSessionBody(body);
    ASSERT_TRUE(location.WriteManifest(body));

    CloudLocation loaded{String("L")};
    loaded.mRequestKind = eCloudRequestKind_Commit;
    String text;
    ASSERT_TRUE(NetworkCloudSync::ReadManifest(loaded, text));
    ASSERT_TRUE(NetworkCloudSync::ReadSessionResponse(loaded, text));
    loaded.PromoteServerHashes();
    const CloudFileInfo& read = loaded.mFiles[String("save.dat")];
    EXPECT_EQ(loaded.mKind, eCloudLocationKind_UserDataSync);
    EXPECT_EQ(read.mAction, eCloudFileAction_Upload);
    EXPECT_EQ(read.mState, eCloudFileAction_NoAction);
    EXPECT_EQ(read.mPrevHash, kCloudHelloHash);
    EXPECT_EQ(read.mHash, "unknown"); // the stored hash is not read back
}

} // namespace
