// The cloud file transfer queue against loopback file URLs: the most recently queued transfer runs
// first, downloads are staged under their server hash or kept under their name, a wrong copy is
// fetched once more and then refused, failures before any request, the service headers kept to the
// services' origin; and the local file operations (hash, change state, move, delete).

#include "../ServiceTestSupport.h"

#include "CloudTestSupport.h"
#include "core/thread/ThreadPool.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "support/network/FakeWebServices.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr const char* kTransferTargetName = "<cloud transfer target>";

struct Completion
{
    std::string file;
    std::string error;
};

class CloudFileTransferTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Prefs().SetKeyValue(Symbol("Varnholt API URL"), String(mServices.BaseUrl().c_str()));
        CreateHttpThreadPool();
        NetworkCloudSyncFileManager::Create();
        ASSERT_TRUE(HasNetworkCloudSyncFileManager());
        mLocation.mTargetLocation = Symbol(kTransferTargetName);
        mLocation.mKind = eCloudLocationKind_UserDataSync;
    }
    void TearDown() override
    {
        RunUntilIdle();
        NetworkCloudSyncFileManager::Destroy();
        DestroyHttpThreadPool();
        ServiceTest::TearDown();
    }

    NetworkCloudSyncFileManager& Manager() { return *GetNetworkCloudSyncFileManager(); }

    static void Complete(CloudFileInfo* file, const String& error, CloudTransfer*, void* userData)
    {
        static_cast<CloudFileTransferTest*>(userData)->mCompletions.push_back(
            {file != nullptr ? file->mFileName.c_str() : "", error.c_str()});
    }
    // Progress and completion share the user data: the fixture.
    static bool Progress(CloudFileInfo*, uint64_t, uint64_t total, void* userData)
    {
        auto* test = static_cast<CloudFileTransferTest*>(userData);
        ++test->mProgressCalls;
        test->mProgressWithoutTotal += total == 0 ? 1 : 0;
        return false;
    }
    void Queue(CloudFileInfo& file, CloudLocation& location)
    {
        Manager().QueueTransfer(&file, &location, location.mTargetLocation, &Complete, nullptr, this);
    }
    // Frames until the queue is empty and no transfer runs.
    void RunUntilIdle()
    {
        if (!HasNetworkCloudSyncFileManager())
            return;
        do
        {
            Manager().Update();
            std::this_thread::yield();
        } while (Manager().IsBusy() || Manager().GetQueuedCount() > 0);
    }
    CloudFileInfo& File(const char* name, uint32_t state)
    {
        CloudFileInfo& file = mLocation.mFiles[String(name)];
        file.mFileName = name;
        file.mState = state;
        return file;
    }
    CloudFileInfo& Download(const char* name, const std::string& path, const char* serverHash, int64_t size)
    {
        CloudFileInfo& file = File(name, eCloudFileAction_Download);
        file.mDownloadURL = String(mServices.Server().Url(path).c_str());
        file.mServerHash = serverHash;
        file.mServerSize = size;
        return file;
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    size_t RequestsTo(const std::string& path) const
    {
        size_t count = 0;
        for (const FakeHttpRequest& request : mServices.Requests())
            count += request.target == path ? 1 : 0;
        return count;
    }

    FakeWebServices mServices;
    TempFolder mSpaceFolder{"cloud_user_space"};
    TestFolderLocation mSpace{mSpaceFolder.mPath, NetworkCloudSyncFileManager::kCloudUserSpaceLocationName};
    TempFolder mTargetFolder{"cloud_transfer_target"};
    TestFolderLocation mTarget{mTargetFolder.mPath, kTransferTargetName};
    CloudLocation mLocation{String("L")};
    std::vector<Completion> mCompletions;
    std::atomic<int> mProgressCalls{0};
    std::atomic<int> mProgressWithoutTotal{0};
};

TEST_F(CloudFileTransferTest, LastQueuedRunsFirstAndUploadsSetTheHashes)
{
    const char* names[] = {"a", "b", "c"};
    for (const char* name : names)
    {
        WriteFile(mTargetFolder.mPath / name, std::string("bytes of ") + name);
        mServices.ServeCloudFile(std::string("/up/") + name, "");
        CloudFileInfo& file = File(name, eCloudFileAction_Upload);
        file.mUploadURL = String(mServices.Server().Url(std::string("/up/") + name).c_str());
        file.mSize = 10;
        file.mHash = (std::string("hash-") + name).c_str();
        Queue(file, mLocation);
    }
    RunUntilIdle();
    ASSERT_EQ(mCompletions.size(), 3u);
    EXPECT_EQ(mCompletions[0].file, "c");
    EXPECT_EQ(mCompletions[1].file, "b");
    EXPECT_EQ(mCompletions[2].file, "a");
    std::vector<std::string> order;
    for (const FakeHttpRequest& request : mServices.Requests())
        order.push_back(request.method + " " + request.target);
    EXPECT_EQ(order, (std::vector<std::string>{"PUT /up/c", "PUT /up/b", "PUT /up/a"}));
    for (const char* name : names)
    {
        const CloudFileInfo& file = mLocation.mFiles[String(name)];
        EXPECT_EQ(mServices.CloudFile(std::string("/up/") + name), std::string("bytes of ") + name);
        EXPECT_EQ(file.mServerHash, file.mHash) << name;
        EXPECT_EQ(file.mPrevHash, file.mHash) << name;
    }
    for (const Completion& completion : mCompletions)
        EXPECT_EQ(completion.error, "") << completion.file;
}

TEST_F(CloudFileTransferTest, DownloadsAreStagedOrKeptByKind)
{
    mServices.ServeCloudFile("/dl/save", "hello world\n");
    mServices.ServeCloudFile("/dl/pack", "second file!");
    CloudFileInfo& save = Download("save.dat", "/dl/save", kCloudHelloHash, 12);
    Queue(save, mLocation);
    CloudLocation dlc{String("D")};
    dlc.mKind = eCloudLocationKind_ContentDLC;
    dlc.mTargetLocation = Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName);
    CloudFileInfo& pack = dlc.mFiles[String("pack.bin")];
    pack.mFileName = "pack.bin";
    pack.mState = eCloudFileAction_Download;
    pack.mDownloadURL = String(mServices.Server().Url("/dl/pack").c_str());
    pack.mServerHash = kCloudOtherHash;
    pack.mServerSize = 12;
    Queue(pack, dlc);
    RunUntilIdle();

    ASSERT_EQ(mCompletions.size(), 2u);
    EXPECT_EQ(mCompletions[0].error, "");
    EXPECT_EQ(mCompletions[1].error, "");
    EXPECT_EQ(ReadFile(mSpaceFolder.mPath / (std::string(kCloudHelloHash) + "_save.dat")), "hello world\n");
    EXPECT_FALSE(std::filesystem::exists(mTargetFolder.mPath / "save.dat"));
    EXPECT_EQ(ReadFile(mSpaceFolder.mPath / "pack.bin"), "second file!");
    EXPECT_EQ(save.mHash, kCloudHelloHash);
    EXPECT_EQ(save.mPrevHash, kCloudHelloHash);
    EXPECT_EQ(save.mSize, 12);
    EXPECT_EQ(pack.mPrevHash, kCloudOtherHash);
}

TEST_F(CloudFileTransferTest, WrongCopiesAreRefused)
{
    struct Case
    {
        const char* label;
        const char* serverHash;
        int64_t serverSize;
        size_t fetches;
    };
    const std::vector<Case> cases = {
        {"another digest twice", kCloudOtherHash, 12, 2},
        // A size beyond 32 bits is compared whole, never by its low bits.
        {"a size past 4 GiB", kCloudHelloHash, (int64_t{1} << 32) + 12, 1},
        {"a shorter size", kCloudHelloHash, 11, 1},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string path = "/dl/wrong" + std::to_string(index++);
        mServices.ServeCloudFile(path, "hello world\n");
        mCompletions.clear();
        CloudFileInfo& file = Download(c.label, path, c.serverHash, c.serverSize);
        Queue(file, mLocation);
        RunUntilIdle();
        ASSERT_EQ(mCompletions.size(), 1u) << c.label;
        EXPECT_EQ(mCompletions[0].error, NetworkCloudSyncFileManager::kDownloadError) << c.label;
        EXPECT_EQ(mServices.CloudFileFetches(path), c.fetches) << c.label;
        EXPECT_EQ(file.mPrevHash, "unknown") << c.label;
        // The refused copy is not left staged under the server's hash for a commit to move.
        EXPECT_FALSE(std::filesystem::exists(mSpaceFolder.mPath / (std::string(c.serverHash) + "_" + c.label)))
            << c.label;
    }
}

TEST_F(CloudFileTransferTest, TransfersThatFailBeforeAnyRequest)
{
    mServices.ServeCloudFile("/dl/x", "hello world\n");
    struct Case
    {
        const char* label;
        int32_t kind;
        const char* target;
        uint32_t flags;
        const char* fileName;
        const char* serverHash;
        const char* error;
    };
    const std::vector<Case> cases = {
        // None of these transfers a file: each must reach the completion as a failure.
        {"a store location", eCloudLocationKind_UserDataStore, kTransferTargetName, 0, "x", kCloudHelloHash,
         NetworkCloudSyncFileManager::kTransferFailed},
        {"no target location", eCloudLocationKind_UserDataSync, "<nowhere>", 0, "x", kCloudHelloHash,
         NetworkCloudSyncFileManager::kTransferNotStarted},
        {"an earlier failure", eCloudLocationKind_UserDataSync, kTransferTargetName, eCloudLocationFlag_TransferFailed,
         "x", kCloudHelloHash, NetworkCloudSyncFileManager::kTransferNotStarted},
        {"a name leaving the folder", eCloudLocationKind_ContentDLC, kTransferTargetName, 0, "../cloud_escape",
         kCloudHelloHash, NetworkCloudSyncFileManager::kDownloadError},
        {"a staging name of no digest", eCloudLocationKind_ContentPatch, kTransferTargetName, 0, "x", "../../x",
         NetworkCloudSyncFileManager::kDownloadError},
    };
    for (const Case& c : cases)
    {
        mCompletions.clear();
        CloudLocation location{String("F")};
        location.mKind = c.kind;
        location.mTargetLocation = Symbol(c.target);
        location.mFlags = c.flags;
        CloudFileInfo& file = location.mFiles[String(c.fileName)];
        file.mFileName = c.fileName;
        file.mState = eCloudFileAction_Download;
        file.mDownloadURL = String(mServices.Server().Url("/dl/x").c_str());
        file.mServerHash = c.serverHash;
        file.mServerSize = 12;
        Queue(file, location);
        RunUntilIdle();
        ASSERT_EQ(mCompletions.size(), 1u) << c.label;
        EXPECT_EQ(mCompletions[0].error, c.error) << c.label;
    }
    EXPECT_EQ(mServices.CloudFileFetches("/dl/x"), 0u);
    EXPECT_FALSE(std::filesystem::exists(mSpaceFolder.mPath.parent_path() / "cloud_escape"));
}

TEST_F(CloudFileTransferTest, ServerNamedUrlsAreHttpOnlyAndServiceHeadersStayHome)
{
    mServices.ServeCloudFile("/dl/home", "hello world\n");
    const std::string foreign = "http://localhost:" + std::to_string(mServices.Server().Port()) + "/dl/home";
    CloudFileInfo& home = Download("home", "/dl/home", kCloudHelloHash, 12);
    CloudFileInfo& away = Download("away", "/dl/home", kCloudHelloHash, 12);
    away.mDownloadURL = String(foreign.c_str());
    WriteFile(mTargetFolder.mPath / "secret", "local secret");
    CloudFileInfo& local = Download("local", "/dl/home", kCloudHelloHash, 12);
    local.mDownloadURL = String(("file://" + (mTargetFolder.mPath / "secret").string()).c_str());
    Queue(home, mLocation);
    RunUntilIdle();
    Queue(away, mLocation);
    RunUntilIdle();
    Queue(local, mLocation);
    RunUntilIdle();

    ASSERT_EQ(mCompletions.size(), 3u);
    EXPECT_EQ(mCompletions[0].error, "");
    EXPECT_EQ(mCompletions[1].error, "");
    EXPECT_NE(mCompletions[2].error, "");
    const std::vector<FakeHttpRequest> requests = mServices.Requests();
    ASSERT_EQ(requests.size(), 2u);
    auto carriesServiceHeaders = [](const FakeHttpRequest& request) {
        for (const std::string& name : request.HeaderNames())
            if (name.rfind("X-VHG-", 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(carriesServiceHeaders(requests[0]));
    EXPECT_FALSE(carriesServiceHeaders(requests[1]));
    EXPECT_FALSE(std::filesystem::exists(mSpaceFolder.mPath / (std::string(kCloudHelloHash) + "_local")));
}

TEST_F(CloudFileTransferTest, ProgressWithoutATotalIsNotPassedOn)
{
    mServices.ServeCloudFile("/dl/big", std::string(200000, 'x'));
    CloudFileInfo& file = Download("big", "/dl/big", kCloudHelloHash, 200000);
    Manager().QueueTransfer(&file, &mLocation, mLocation.mTargetLocation, &Complete, &Progress, this);
    RunUntilIdle();
    EXPECT_GT(mProgressCalls, 0);
    EXPECT_EQ(mProgressWithoutTotal, 0);
}

TEST_F(CloudFileTransferTest, CreateBindsTheUserSpaceElseTheUserFolder)
{
    EXPECT_EQ(Manager().GetLocation().Get(), static_cast<ResourceConcreteLocation*>(&mSpace));
    NetworkCloudSyncFileManager::Destroy();
    TempFolder userFolder("cloud_user");
    {
        // The user space is found by name: a location of another name leaves only "<User>/".
        mSpace.~TestFolderLocation();
        new (&mSpace) TestFolderLocation(mSpaceFolder.mPath, "<no user space>");
    }
    TestFolderLocation user(userFolder.mPath, NetworkCloudSyncFileManager::kUserLocationName);
    NetworkCloudSyncFileManager::Create();
    EXPECT_EQ(Manager().GetLocation().Get(), static_cast<ResourceConcreteLocation*>(&user));
    NetworkCloudSyncFileManager::Destroy();
    NetworkCloudSyncFileManager::Create();
}

TEST_F(CloudFileTransferTest, LocalChangeStates)
{
    WriteFile(mTargetFolder.mPath / "here", "hello world\n");
    struct Case
    {
        const char* label;
        const char* name;
        const char* prevHash;
        uint32_t state;
        const char* hash;
        int64_t size;
    };
    const std::vector<Case> cases = {
        {"never existed", "nothing", "", eCloudFileLocalState_Unchanged, "", 0},
        {"new", "here", "", eCloudFileLocalState_New, kCloudHelloHash, 12},
        {"changed", "here", kCloudOtherHash, eCloudFileLocalState_Changed, kCloudHelloHash, 12},
        {"unchanged", "here", kCloudHelloHash, eCloudFileLocalState_Unchanged, kCloudHelloHash, 12},
        {"deleted", "nothing", kCloudHelloHash, eCloudFileLocalState_Deleted, "", 0},
    };
    const Ptr<ResourceConcreteLocation> target(&mTarget);
    for (const Case& c : cases)
    {
        CloudFileInfo file;
        file.mFileName = c.name;
        file.mPrevHash = c.prevHash;
        file.mFileTime = file.mPrevFileTime = 9;
        NetworkCloudSyncFileManager::RefreshFileState(file, target, false);
        EXPECT_EQ(file.mLocalState, c.state) << c.label;
        EXPECT_EQ(file.mHash, c.hash) << c.label;
        EXPECT_EQ(file.mSize, c.size) << c.label;
        EXPECT_EQ(file.mFileTime, 0) << c.label;
        EXPECT_EQ(file.mPrevFileTime, 0) << c.label;
    }
    CloudFileInfo sizeOnly;
    sizeOnly.mFileName = "here";
    NetworkCloudSyncFileManager::RefreshFileState(sizeOnly, target, true);
    EXPECT_EQ(sizeOnly.mHash, "unknown");
    EXPECT_EQ(sizeOnly.mSize, 12);
}

TEST_F(CloudFileTransferTest, MoveAndDeleteResources)
{
    const Ptr<ResourceConcreteLocation> space(&mSpace);
    const Ptr<ResourceConcreteLocation> target(&mTarget);
    WriteFile(mSpaceFolder.mPath / "staged_x", "new content");
    WriteFile(mTargetFolder.mPath / "x", "old");
    EXPECT_TRUE(NetworkCloudSyncFileManager::MoveResource(space, Symbol("staged_x"), target, String("x"), true));
    EXPECT_EQ(ReadFile(mTargetFolder.mPath / "x"), "new content");
    EXPECT_FALSE(std::filesystem::exists(mSpaceFolder.mPath / "staged_x"));
    EXPECT_FALSE(NetworkCloudSyncFileManager::MoveResource(space, Symbol("staged_x"), target, String("x"), true));

    WriteFile(mSpaceFolder.mPath / "copy_y", "kept");
    EXPECT_TRUE(NetworkCloudSyncFileManager::MoveResource(space, Symbol("copy_y"), target, String("y"), false));
    EXPECT_TRUE(std::filesystem::exists(mSpaceFolder.mPath / "copy_y"));

    EXPECT_TRUE(NetworkCloudSyncFileManager::DeleteResource(target, String("x")));
    EXPECT_FALSE(std::filesystem::exists(mTargetFolder.mPath / "x"));
    EXPECT_FALSE(NetworkCloudSyncFileManager::DeleteResource(target, String("x")));
}

} // namespace
