#include "StreamTestSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "core/jobs/CallbackQueues.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/ContainerStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DataStreamContainerImpl.h"
#include "streams/DataStreamFile_Win.h"
#include "streams/DiskCache.h"
#include "streams/MemoryStreams.h"
#include "support/SchedulerFixture.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Counts the transfers that reach the wrapped stream.
class CacheCountingStream : public DataStream
{
public:
    CacheCountingStream(const ResourceAddress& address, const Ptr<DataStream>& inner)
        : DataStream(address), mpInner(inner)
    {
    }
    bool ReadBlocking(DataStreamOp& op) override
    {
        mReads.fetch_add(1);
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp& op) override
    {
        mWrites.fetch_add(1);
        return mpInner->WriteBlocking(op);
    }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }
    Ptr<DataStream> mpInner;
    std::atomic<int> mReads{0};
    std::atomic<int> mWrites{0};
};

// "<DiskCache>/" as a folder on disk. The files it creates count their writes.
class FolderLocation : public TestFolderLocation
{
public:
    explicit FolderLocation(const fs::path& folder) : TestFolderLocation(folder, DiskCache::kLocationName) {}

    ResourceAddress GetAddress() override { return ResourceAddress(); }

    bool GetResourceFileNames(Set<String>& names, const String*) override
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder))
            names.insert(String(entry.path().filename().string().c_str()));
        return true;
    }
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override
    {
        const fs::path path = PathOf(name);
        if (path.empty())
            return false;
        info.mSize = fs::file_size(path);
        return true;
    }
    Ptr<DataStream> Create(const String& name, ResourceOpenMode mode) override
    {
        Ptr<DataStream> file = TestFolderLocation::Create(name, mode);
        if (!file)
            return nullptr;
        mLastCreated = new CacheCountingStream(ResourceAddress(), file);
        return mLastCreated;
    }
    bool Delete(const Symbol& name) override
    {
        const fs::path path = PathOf(name);
        return !path.empty() && fs::remove(path);
    }
    bool Rename(const Symbol& oldName, const String& newName) override
    {
        const fs::path path = PathOf(oldName);
        if (path.empty())
            return false;
        std::error_code error;
        fs::rename(path, mFolder / newName.c_str(), error);
        return !error;
    }

    Ptr<CacheCountingStream> mLastCreated;
};

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DiskCacheThreadedTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        ASSERT_TRUE(CallbackQueues::Create());
        ASSERT_TRUE(DataStreamContainerCache::Create());
        static std::atomic<int> counter{0};
        mFolder = fs::temp_directory_path() /
                  ("diskcache_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mLocation = new FolderLocation(mFolder);
        ASSERT_TRUE(DiskCache::Create());
        mCache = DiskCache::Get();
    }
    void TearDown() override
    {
        for (DataStreamContainerImpl* impl : mImpls)
        {
            mCache->CancelRequests(impl);
            impl->ModifyRefCount(-1);
        }
        DiskCache::Shutdown();
        DiskCache::Destroy();
        delete mLocation;
        CallbackQueues::Destroy();
        // The workers go before the cache: one may still be deleting a finished job, which gives
        // its output back to the cache.
        SchedulerTest::TearDown();
        DataStreamContainerCache::Destroy();
        fs::remove_all(mFolder);
    }

    // An owner whose source holds size pattern bytes under the given name.
    DataStreamContainerImpl* MakeOwner(const char* name, size_t size, std::vector<uint8_t>* bytes = nullptr,
                                       CacheCountingStream** counter = nullptr)
    {
        std::vector<uint8_t> data = PatternBytes(size, uint32_t(size));
        Ptr<DataStream> memory = CreateNamedMemoryStream(Symbol(name), nullptr);
        uint32_t n = 0;
        WriteAt(memory.Get(), 0, data.data(), uint32_t(data.size()), &n);
        CacheCountingStream* counting = new CacheCountingStream(memory->GetAddress(), memory);
        DataStreamContainerImpl* impl = new DataStreamContainerImpl;
        impl->ModifyRefCount(1);
        impl->mpSourceStream = counting;
        impl->mpReadStream = counting;
        mImpls.push_back(impl);
        if (bytes != nullptr)
            *bytes = std::move(data);
        if (counter != nullptr)
            *counter = counting;
        return impl;
    }

    DiskCache::RequestParams Params(DataStreamContainerImpl* owner, int32_t mode)
    {
        DiskCache::RequestParams params;
        params.mpSource = owner->mpSourceStream;
        params.mName = params.mpSource->GetAddress().GetResourceName();
        params.mMode = mode;
        return params;
    }

    fs::path CachePath(const char* name, uint64_t size) const
    {
        return mFolder / DiskCache::MakeFileName(Symbol(name), size).c_str();
    }

    // The main loop: drain completion queue 0 and update, frame after frame, until the one
    // background copy has ended.
    void RunFramesUntilIdle()
    {
        for (int frame = 0; frame < 1000000 && mCache->GetActiveRequest() != nullptr; ++frame)
        {
            GetCallbackQueues()->Drain(0);
            mCache->Update();
            std::this_thread::yield();
        }
    }

    static bool ReadsCopy(DataStreamContainerImpl* impl) { return impl->GetReadStream() != impl->mpSourceStream; }

    fs::path mFolder;
    FolderLocation* mLocation = nullptr;
    DiskCache* mCache = nullptr;
    std::vector<DataStreamContainerImpl*> mImpls;
};

TEST(DiskCacheNamesThreaded, FileNamesHaveTheirOwnForm)
{
    EXPECT_STREQ(DiskCache::MakeFileName(Symbol(uint64_t(0x1A2B)), 300).c_str(), "1a2b_300");
    EXPECT_STREQ(DiskCache::MakeFileName(Symbol(uint64_t(0)), 0).c_str(), "0_0");
    EXPECT_STREQ(DiskCache::MakeFileName(Symbol(~uint64_t(0)), 5).c_str(), "ffffffffffffffff_5");

    struct Case
    {
        const char* text;
        bool own;
        uint64_t size;
    };
    const Case cases[] = {
        {"1a2b_300", true, 300},
        {"0_0", true, 0},
        {"ffffffffffffffff_1", true, 1},
        {"1A2B_300", false, 0},
        {"01a2b_300", false, 0},
        {"1a2b_0300", false, 0},
        {"1a2b_", false, 0},
        {"_300", false, 0},
        {"1a2b_300.temp", false, 0},
        {"1a2b-300", false, 0},
        {"notes.txt", false, 0},
        {"1ffffffffffffffff_1", false, 0},
        {"1a2b_-3", false, 0},
        {"1a2b_99999999999999999999", false, 0},
    };
    for (const Case& c : cases)
    {
        uint64_t size = 12345;
        EXPECT_EQ(DiskCache::ParseFileName(String(c.text), &size), c.own) << c.text;
        if (c.own)
        {
            EXPECT_EQ(size, c.size) << c.text;
        }
    }
}

TEST_F(DiskCacheThreadedTest, ImmediateCopyIsDoubleBufferedAndEndsAtTheDataSize)
{
    struct Case
    {
        size_t size;
        int chunks;
    };
    // The last chunk of an odd size is written only as far as the data goes: no bytes of the
    // previous chunk follow it and the file is exactly the source's size.
    const Case cases[] = {{0x180000, 3}, {0x100001, 3}, {0x80000, 1}, {1, 1}, {0x7FFFF, 1}};
    for (const Case& c : cases)
    {
        const String name = String::Format("archive_%zx", c.size);
        std::vector<uint8_t> bytes;
        CacheCountingStream* source = nullptr;
        DataStreamContainerImpl* owner = MakeOwner(name.c_str(), c.size, &bytes, &source);
        ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
        EXPECT_TRUE(mCache->HasRequest(owner));
        mCache->Update();

        EXPECT_FALSE(mCache->HasRequest(owner));
        EXPECT_EQ(source->mReads.load(), c.chunks) << c.size;
        ASSERT_TRUE(mLocation->mLastCreated);
        EXPECT_EQ(mLocation->mLastCreated->mWrites.load(), c.chunks) << c.size;
        const fs::path path = CachePath(name.c_str(), c.size);
        ASSERT_TRUE(fs::exists(path)) << c.size;
        EXPECT_FALSE(fs::exists(path.string() + ".temp"));
        EXPECT_EQ(ReadFile(path), bytes) << c.size;
        EXPECT_TRUE(ReadsCopy(owner));
        EXPECT_EQ(mCache->FindRequest(owner)->mState, 2);
        EXPECT_EQ(ReadAll(owner->GetReadStream().Get()), bytes);
    }
}

TEST_F(DiskCacheThreadedTest, BackgroundCopyAdvancesOneStepPerFrameAndOnlyOneAtATime)
{
    std::vector<uint8_t> bytesA, bytesB;
    DataStreamContainerImpl* a = MakeOwner("first", 0x180000, &bytesA);
    DataStreamContainerImpl* b = MakeOwner("second", 0x90000, &bytesB);
    ASSERT_TRUE(mCache->AddRequest(a, Params(a, 2)));
    ASSERT_TRUE(mCache->AddRequest(b, Params(b, 2)));
    mCache->Update();
    ASSERT_NE(mCache->GetActiveRequest(), nullptr);
    EXPECT_EQ(mCache->GetActiveRequest()->mpOwner, a);
    EXPECT_FALSE(mCache->HasRequest(a)); // taken off the queue
    EXPECT_TRUE(mCache->HasRequest(b));  // waits its turn
    EXPECT_FALSE(ReadsCopy(a));

    RunFramesUntilIdle(); // a ends, b starts
    EXPECT_TRUE(ReadsCopy(a));
    RunFramesUntilIdle();
    EXPECT_TRUE(ReadsCopy(b));
    EXPECT_EQ(ReadFile(CachePath("first", 0x180000)), bytesA);
    EXPECT_EQ(ReadFile(CachePath("second", 0x90000)), bytesB);
}

TEST_F(DiskCacheThreadedTest, ResumedRequestIsCopiedAtOnce)
{
    std::vector<uint8_t> bytes;
    DataStreamContainerImpl* owner = MakeOwner("paused", 0x20000, &bytes);
    DataStreamContainerImpl* blocker = MakeOwner("blocker", 0x100000);
    ASSERT_TRUE(mCache->AddRequest(blocker, Params(blocker, 2)));
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 2)));
    mCache->Update(); // blocker is active, owner waits in the background queue
    EXPECT_TRUE(mCache->HasRequest(owner));
    mCache->ResumeRequest(owner);
    mCache->Update();
    EXPECT_FALSE(mCache->HasRequest(owner));
    EXPECT_TRUE(ReadsCopy(owner));
    EXPECT_EQ(ReadFile(CachePath("paused", 0x20000)), bytes);
}

TEST_F(DiskCacheThreadedTest, ExistingCopyIsUsedWithoutCopying)
{
    std::vector<uint8_t> bytes;
    CacheCountingStream* source = nullptr;
    DataStreamContainerImpl* owner = MakeOwner("kept", 0x1234, &bytes, &source);
    WriteFile(CachePath("kept", 0x1234), bytes);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 2)));
    mCache->Update();
    EXPECT_EQ(source->mReads.load(), 0);
    EXPECT_EQ(mCache->GetActiveRequest(), nullptr);
    EXPECT_TRUE(ReadsCopy(owner));
    EXPECT_EQ(ReadAll(owner->GetReadStream().Get()), bytes);
}

TEST_F(DiskCacheThreadedTest, FileOfTheRightNameButWrongSizeIsCopiedAgain)
{
    std::vector<uint8_t> bytes;
    DataStreamContainerImpl* owner = MakeOwner("cut", 0x90000, &bytes);
    const fs::path path = CachePath("cut", 0x90000);
    // Cut short after it got its name: on the first start the cache deletes it.
    WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 0x1000));
    mCache->Update();
    EXPECT_FALSE(fs::exists(path));

    // Made wrong while the cache runs: the request does not read it, it copies the source again.
    WriteFile(path, std::vector<uint8_t>(0x100, 0xEE));
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
    mCache->Update();
    EXPECT_TRUE(ReadsCopy(owner));
    EXPECT_EQ(ReadFile(path), bytes);
}

TEST_F(DiskCacheThreadedTest, FirstStartDeletesUnfinishedCopiesAndLeavesOtherFilesAlone)
{
    const std::vector<uint8_t> some(100, 7);
    const char* own[] = {"1a2b_300.temp", "ff_100.temp"};
    const char* foreign[] = {"notes.txt", "readme.temp", "ABC_12", "1a2b_300.temp.bak", "save_1.temp", "x"};
    for (const char* name : own)
        WriteFile(mFolder / name, some);
    for (const char* name : foreign)
        WriteFile(mFolder / name, some);
    WriteFile(mFolder / "10_100", some); // a finished copy of the right size stays, idle

    mCache->Update();
    for (const char* name : own)
        EXPECT_FALSE(fs::exists(mFolder / name)) << name;
    for (const char* name : foreign)
        EXPECT_TRUE(fs::exists(mFolder / name)) << name;
    EXPECT_TRUE(fs::exists(mFolder / "10_100"));
    EXPECT_EQ(mCache->GetIdleCount(), 1);

    // Eviction of everything still only touches the cache's own files.
    EXPECT_TRUE(mCache->EvictBytes(~uint64_t(0) / 2));
    EXPECT_FALSE(fs::exists(mFolder / "10_100"));
    for (const char* name : foreign)
        EXPECT_TRUE(fs::exists(mFolder / name)) << name;
    EXPECT_FALSE(mCache->EvictBytes(1));
}

TEST_F(DiskCacheThreadedTest, EvictionTakesTheLargestIdleFilesAndNeverOnesInUse)
{
    WriteFile(mFolder / "a_100", std::vector<uint8_t>(100));
    WriteFile(mFolder / "b_300", std::vector<uint8_t>(300));
    WriteFile(mFolder / "c_300", std::vector<uint8_t>(300));
    WriteFile(mFolder / "d_200", std::vector<uint8_t>(200));
    WriteFile(mFolder / "big.bin", std::vector<uint8_t>(5000));
    std::vector<uint8_t> bytes;
    DataStreamContainerImpl* owner = MakeOwner("used", 1000, &bytes);
    WriteFile(CachePath("used", 1000), bytes);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
    mCache->Update();
    ASSERT_TRUE(ReadsCopy(owner));
    EXPECT_EQ(mCache->GetIdleCount(), 4);

    EXPECT_TRUE(mCache->EvictBytes(1)); // the first of the two largest
    EXPECT_FALSE(fs::exists(mFolder / "b_300"));
    EXPECT_TRUE(fs::exists(mFolder / "c_300"));

    EXPECT_TRUE(mCache->EvictBytes(400)); // c (300), then d (200)
    EXPECT_FALSE(fs::exists(mFolder / "c_300"));
    EXPECT_FALSE(fs::exists(mFolder / "d_200"));
    EXPECT_TRUE(fs::exists(mFolder / "a_100"));

    EXPECT_TRUE(mCache->EvictBytes(100000));
    EXPECT_FALSE(fs::exists(mFolder / "a_100"));
    EXPECT_TRUE(fs::exists(CachePath("used", 1000)));
    EXPECT_TRUE(fs::exists(mFolder / "big.bin"));

    // Once its container lets go, the copy is idle and may be evicted.
    mCache->CancelRequests(owner);
    EXPECT_FALSE(ReadsCopy(owner));
    EXPECT_TRUE(mCache->EvictBytes(1));
    EXPECT_FALSE(fs::exists(CachePath("used", 1000)));
}

TEST_F(DiskCacheThreadedTest, CopyMakesRoomAmongIdleFiles)
{
    WriteFile(mFolder / "a_10", std::vector<uint8_t>(10));
    WriteFile(mFolder / "b_2000", std::vector<uint8_t>(2000));
    DataStreamContainerImpl* owner = MakeOwner("room", 1000);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
    mCache->Update();
    // No free-space figure: one and a half times the copy's size is freed, largest first.
    EXPECT_FALSE(fs::exists(mFolder / "b_2000"));
    EXPECT_TRUE(fs::exists(mFolder / "a_10"));
    EXPECT_TRUE(ReadsCopy(owner));
}

TEST_F(DiskCacheThreadedTest, CancellingTheActiveCopyStopsItAndReturnsToTheSource)
{
    DataStreamContainerImpl* owner = MakeOwner("cancelled", 0x200000);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 2)));
    mCache->Update();
    ASSERT_NE(mCache->GetActiveRequest(), nullptr);
    mCache->CancelRequests(owner);
    EXPECT_EQ(mCache->GetActiveRequest(), nullptr);
    EXPECT_EQ(mCache->FindRequest(owner), nullptr);
    EXPECT_FALSE(ReadsCopy(owner));
    EXPECT_EQ(mCache->GetInUseCount(), 0);
    GetCallbackQueues()->Drain(0);
    mCache->Update();
    EXPECT_FALSE(fs::exists(CachePath("cancelled", 0x200000)));
}

TEST_F(DiskCacheThreadedTest, FailuresLeaveTheContainerOnItsSource)
{
    // A source whose reads fail.
    DataStreamContainerImpl* failing = new DataStreamContainerImpl;
    failing->ModifyRefCount(1);
    mImpls.push_back(failing);
    failing->mpSourceStream = new FailingStream(0x90000);
    failing->mpReadStream = failing->mpSourceStream;
    DiskCache::RequestParams params;
    params.mName = Symbol("failing");
    params.mpSource = failing->mpSourceStream;
    params.mMode = 1;
    ASSERT_TRUE(mCache->AddRequest(failing, params));
    mCache->Update();
    EXPECT_FALSE(ReadsCopy(failing));
    EXPECT_EQ(mCache->FindRequest(failing)->mState, 0);
    EXPECT_FALSE(fs::exists(CachePath("failing", 0x90000)));

    // A destination that cannot be created.
    mLocation->mRefuseCreate = true;
    DataStreamContainerImpl* owner = MakeOwner("nowhere", 0x100);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
    mCache->Update();
    EXPECT_FALSE(ReadsCopy(owner));
}

TEST_F(DiskCacheThreadedTest, WithoutItsLocationTheCacheWaits)
{
    delete mLocation;
    mLocation = nullptr;
    DataStreamContainerImpl* owner = MakeOwner("waiting", 0x100);
    ASSERT_TRUE(mCache->AddRequest(owner, Params(owner, 1)));
    mCache->Update();
    EXPECT_TRUE(mCache->HasRequest(owner));
    mLocation = new FolderLocation(mFolder);
    mCache->Update();
    EXPECT_FALSE(mCache->HasRequest(owner));
    EXPECT_TRUE(ReadsCopy(owner));
}

TEST_F(DiskCacheThreadedTest, ContainersStartStopAndResumeTheirCaching)
{
    const std::vector<uint8_t> payload = PatternBytes(0x30000, 9);
    ContainerWriteParams write;
    write.mpSource = CreateNamedMemoryStream(Symbol("payload"), nullptr);
    uint32_t n = 0;
    WriteAt(write.mpSource.Get(), 0, payload.data(), uint32_t(payload.size()), &n);
    write.mpDest = CreateNamedMemoryStream(Symbol("archive.vharch"), nullptr);
    write.mbCompress = true;
    ASSERT_GT(WriteContainerStream(write, nullptr), 0u);
    const uint64_t storedSize = write.mpDest->GetSize();

    Ptr<DataStream> notContainer = write.mpSource;
    EXPECT_FALSE(StartContainerDiskCaching(notContainer, 1));
    EXPECT_FALSE(IsContainerDiskCachingPending(notContainer));
    EXPECT_FALSE(ResumeContainerDiskCaching(notContainer));
    StopContainerDiskCaching(notContainer);

    {
        // Mode 0: a memory copy at once.
        Ptr<DataStream> view = OpenContainerStream(write.mpDest, 0);
        ASSERT_TRUE(view);
        EXPECT_TRUE(StartContainerDiskCaching(view, 0));
        EXPECT_FALSE(IsContainerDiskCachingPending(view));
        EXPECT_EQ(ReadAll(view.Get()), payload);
        StopContainerDiskCaching(view);
        EXPECT_EQ(ReadAll(view.Get()), payload);
    }

    Ptr<DataStream> view = OpenContainerStream(write.mpDest, 0);
    ASSERT_TRUE(view);
    EXPECT_FALSE(ResumeContainerDiskCaching(view)); // nothing paused
    EXPECT_TRUE(StartContainerDiskCaching(view, 2));
    EXPECT_TRUE(IsContainerDiskCachingPending(view));
    EXPECT_TRUE(ResumeContainerDiskCaching(view));
    mCache->Update();
    EXPECT_FALSE(IsContainerDiskCachingPending(view));
    const fs::path path = CachePath("archive.vharch", storedSize);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(ReadFile(path), ReadAll(write.mpDest.Get()));
    EXPECT_EQ(ReadAll(view.Get()), payload); // now from the copy
    EXPECT_EQ(mCache->GetInUseCount(), 1);

    StopContainerDiskCaching(view);
    EXPECT_EQ(mCache->GetInUseCount(), 0);
    EXPECT_EQ(ReadAll(view.Get()), payload);

    // A source without a name is never copied: its copy could not be told from another's.
    {
        Ptr<DataStream> unnamed = CreateMemoryStream(ResourceAddress(), nullptr);
        const std::vector<uint8_t> stored = ReadAll(write.mpDest.Get());
        WriteAt(unnamed.Get(), 0, stored.data(), uint32_t(stored.size()), &n);
        Ptr<DataStream> unnamedView = OpenContainerStream(unnamed, 0);
        ASSERT_TRUE(unnamedView);
        EXPECT_TRUE(StartContainerDiskCaching(unnamedView, 1));
        EXPECT_FALSE(IsContainerDiskCachingPending(unnamedView));
        EXPECT_EQ(mCache->GetInUseCount(), 0);
    }

    // A container that goes away cancels its request.
    EXPECT_TRUE(StartContainerDiskCaching(view, 2));
    EXPECT_EQ(mCache->GetInUseCount(), 1);
    view = nullptr;
    EXPECT_EQ(mCache->GetInUseCount(), 0);
}

} // namespace
