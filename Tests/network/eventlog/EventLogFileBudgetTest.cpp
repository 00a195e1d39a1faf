// The event-log file budget over a real user folder: the oldest files deleted first for room, the
// current store and the file being written kept, rewrites counted by their difference, and the
// delete list written at most every 30 seconds, at destruction, and worked off.

#include "network/eventlog/EventLogFileBudget.h"

#include "core/diag/EngineClock.h"
#include "properties/PropertyFileIO.h"
#include "resources/Handle.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStoragePage.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

uint64_t gNow = 0;
uint64_t TestClock()
{
    return gNow;
}

std::vector<std::string> gWaitedPages;
void RecordPageWait(const String& name)
{
    gWaitedPages.push_back(name.c_str());
}

class EventLogFileBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000;
        SetEngineClockSource(&TestClock, 1);
        gWaitedPages.clear();
        EventLogFileBudget::SetPageSaveWait(&RecordPageWait);
        EventLogFileBudget::Create();
    }
    void TearDown() override
    {
        EventLogFileBudget::Destroy();
        EventLogFileBudget::SetPageSaveWait(nullptr);
        SetEngineClockSource(nullptr, 0);
    }

    void MakeFile(const std::string& name, uintmax_t size)
    {
        std::ofstream(mFolder.mPath / name, std::ios::binary).put('x');
        std::filesystem::resize_file(mFolder.mPath / name, size);
        ResourceDirectory::RefreshAll();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(mFolder.mPath / name); }
    EventLogFileBudget& Budget() { return *GetEventLogFileBudget(); }
    bool Start(const char* currentLog = "session_2")
    {
        Set<String> bases;
        bases.insert(String("session"));
        return Budget().Initialize(EventLogFileBudget::kSessionMaximumBytes, bases, String(currentLog));
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (const EventLogFileEntry& entry : Budget().GetFiles())
            names.push_back(entry.mName.c_str());
        return names;
    }
    std::vector<std::string> StoredDeleteList()
    {
        PropertySet set;
        std::vector<std::string> names;
        if (!ReadPrefsFile(mUser, String(EventLogFileBudget::kDeleteListName), set))
            return {"<unreadable>"};
        if (const Set<String>* stored = set.GetKeyValue<Set<String>>(Symbol(EventLogFileBudget::kFileListKey)))
            for (const String& name : *stored)
                names.push_back(name.c_str());
        return names;
    }

    TempFolder mFolder{"event_log_budget"};
    Ptr<ResourceConcreteLocation> mUser{new ResourceConcreteLocation_Directory(
        Symbol(EventLogFileBudget::kLocationName),
        ResourceDirectory::Create(String((mFolder.mPath.string() + "/").c_str()), false))};
};

TEST_F(EventLogFileBudgetTest, WithoutAUserFolderNothingIsWritten)
{
    EventLogFileBudget::Destroy();
    EventLogFileBudget::Create();
    Set<String> bases;
    bases.insert(String("session"));
    Ptr<ResourceConcreteLocation> user = mUser;
    mUser = nullptr;
    delete user.Detach();
    EXPECT_FALSE(Budget().Initialize(EventLogFileBudget::kSessionMaximumBytes, bases, String("session_2")));
    EXPECT_FALSE(Budget().MakeRoom(String("session_2.estore"), 10));
    EXPECT_FALSE(Budget().RecordFile(String("session_2.estore"), 10));
}

TEST_F(EventLogFileBudgetTest, TheOldestFilesGoFirstButNeverTheCurrentStoreOrTheFileWritten)
{
    MakeFile("session_2_Page0.epage", 3000000);
    MakeFile("session_2.estore", 3000000);
    MakeFile("session_1_Page1.epage", 3000000);
    MakeFile("session_1_Page0.epage", 3000000);
    MakeFile("session_1.estore", 3000000);
    MakeFile("other.estore", 5000000);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Exists(EventLogFileBudget::kDeleteListName));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"session_1.estore", "session_1_Page0.epage", "session_1_Page1.epage",
                                                  "session_2.estore", "session_2_Page0.epage"}));
    EXPECT_EQ(Budget().GetTotalBytes(), 15000000u);

    EXPECT_TRUE(Budget().MakeRoom(String("session_2_Page1.epage"), 1000000));
    EXPECT_FALSE(Exists("session_1.estore"));
    EXPECT_FALSE(Exists("session_1_Page0.epage"));
    EXPECT_TRUE(Exists("session_1_Page1.epage"));
    EXPECT_EQ(gWaitedPages, (std::vector<std::string>{"session_1_Page0.epage"}));
    EXPECT_EQ(Budget().GetTotalBytes(), 9000000u);
    EXPECT_TRUE(Exists("other.estore"));

    // The file being written and the current store are all that is left: no room.
    EXPECT_FALSE(Budget().MakeRoom(String("session_2_Page0.epage"), 8000000));
    EXPECT_TRUE(Exists("session_2.estore"));
    EXPECT_TRUE(Exists("session_2_Page0.epage"));
    EXPECT_FALSE(Exists("session_1_Page1.epage"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"session_2.estore", "session_2_Page0.epage"}));
}

// A user folder that keeps a store from every earlier run (offline, nothing is uploaded): each is
// listed once in name order with its own size, beside files of other families that are not.
TEST_F(EventLogFileBudgetTest, AFolderOfEarlierRunsListsEveryStoreWithItsSize)
{
    std::vector<std::string> expected;
    uint64_t total = 0;
    for (int run = 0; run < 40; ++run)
    {
        const std::string name = "session_" + std::to_string(1000 + run) + ".estore";
        MakeFile(name, 100 + run);
        expected.push_back(name);
        total += 100 + run;
    }
    MakeFile("other_1.estore", 7);
    MakeFile("session_1000.txt", 9);
    ASSERT_TRUE(Start("session_2000"));
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(Budget().GetTotalBytes(), total);
    uint64_t size = 100;
    for (const EventLogFileEntry& entry : Budget().GetFiles())
        EXPECT_EQ(entry.mSize, size++) << entry.mName.c_str();
}

TEST_F(EventLogFileBudgetTest, ARewriteCountsItsDifferenceAndStandsLast)
{
    MakeFile("session_1.estore", 100);
    MakeFile("session_1_Page0.epage", 200);
    ASSERT_TRUE(Start("session_1"));
    EXPECT_TRUE(Budget().RecordFile(String("session_1.estore"), 150));
    EXPECT_EQ(Budget().GetTotalBytes(), 350u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"session_1_Page0.epage", "session_1.estore"}));
    EXPECT_TRUE(Budget().RecordFile(String("session_1_Page1.epage"), 50));
    EXPECT_EQ(Budget().GetTotalBytes(), 400u);
    EXPECT_EQ(Listed().back(), "session_1_Page1.epage");
}

TEST_F(EventLogFileBudgetTest, QueuedNamesAreWrittenOnceEveryThirtySecondsAndAtDestruction)
{
    ASSERT_TRUE(Start());
    Budget().AddToDeleteList(String("session_1_Page0.epage"));
    Budget().AddToDeleteList(String("session_1_Page0.epage"));
    Budget().Update();
    EXPECT_EQ(StoredDeleteList(), (std::vector<std::string>{"session_1_Page0.epage"}));

    gNow += 30;
    Budget().AddToDeleteList(String("session_1_Page1.epage"));
    Budget().Update();
    EXPECT_EQ(StoredDeleteList(), (std::vector<std::string>{"session_1_Page0.epage"}));
    gNow += 1;
    Budget().Update();
    EXPECT_EQ(StoredDeleteList(), (std::vector<std::string>{"session_1_Page0.epage", "session_1_Page1.epage"}));

    // Queued a moment before shutdown: still written, so the next run does not upload it again.
    gNow += 1;
    Budget().AddToDeleteList(String("session_1.estore"));
    EventLogFileBudget::Destroy();
    EXPECT_EQ(StoredDeleteList(),
              (std::vector<std::string>{"session_1.estore", "session_1_Page0.epage", "session_1_Page1.epage"}));
}

TEST_F(EventLogFileBudgetTest, TheDeleteListIsWorkedOffAndACorruptOneReplaced)
{
    std::ofstream(mFolder.mPath / EventLogFileBudget::kDeleteListName, std::ios::binary) << "not a property set";
    MakeFile("session_1.estore", 10);
    MakeFile("session_1_Page0.epage", 20);
    ASSERT_TRUE(Start());
    EXPECT_EQ(StoredDeleteList(), std::vector<std::string>{});

    Budget().AddToDeleteList(String("session_1_Page0.epage"));
    Budget().AddToDeleteList(String("already_gone.epage"));
    Budget().Update();
    Budget().ProcessDeleteList();
    EXPECT_FALSE(Exists("session_1_Page0.epage"));
    EXPECT_TRUE(Exists("session_1.estore"));
    EXPECT_EQ(StoredDeleteList(), std::vector<std::string>{});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"session_1.estore"}));
    EXPECT_EQ(Budget().GetTotalBytes(), 10u);
}

// A delete list that is already empty is left as it is stored: working it off writes nothing. One
// with names is rewritten empty (a rename puts a new file in place).
TEST_F(EventLogFileBudgetTest, WorkingOffAnEmptyDeleteListLeavesItsFileAlone)
{
    const std::filesystem::path list = mFolder.mPath / EventLogFileBudget::kDeleteListName;
    auto fileId = [&list] {
        struct stat info
        {
        };
        return stat(list.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0;
    };
    MakeFile("session_1_Page0.epage", 20);
    ASSERT_TRUE(Start());
    const uint64_t empty = fileId();
    ASSERT_NE(0u, empty);
    Budget().ProcessDeleteList();
    EXPECT_EQ(empty, fileId());
    EXPECT_EQ(StoredDeleteList(), std::vector<std::string>{});

    Budget().AddToDeleteList(String("session_1_Page0.epage"));
    Budget().Update();
    const uint64_t listed = fileId();
    EXPECT_NE(empty, listed);
    Budget().ProcessDeleteList();
    EXPECT_NE(listed, fileId());
    EXPECT_FALSE(Exists("session_1_Page0.epage"));
    EXPECT_EQ(StoredDeleteList(), std::vector<std::string>{});
}

} // namespace

// A storage given the budget asks it for room before it writes and records what it wrote: an older
// session's files go, the storage's own file is listed with its size on disk.
TEST_F(EventLogFileBudgetTest, AStorageWithTheBudgetAsksForRoomAndRecordsItsFile)
{
    MakeFile("session_1.estore", EventLogFileBudget::kSessionMaximumBytes - 10);
    MakeFile("session_1_Page0.epage", 5);
    ASSERT_TRUE(Start("session_7"));
    // The page waits for its own pending save: none is loaded, so nothing is read in.
    EventLogFileBudget::SetPageSaveWait(nullptr);

    const Symbol fileName("session_7.estore");
    auto* storage = new EventStorage(GetEventLogFileBudget());
    storage->mName = "session_7.estore";
    storage->mEventStoragePageSize = 5120;
    mUser->Create(String("session_7.estore"), ResourceOpenMode::Write);
    const ResourceAddress address = mUser->GetAddress().CreateChild(fileName);
    Handle<EventStorage> handle(
        ObjCacheMgr::Get()->AddObject(address, storage, GetMetaClassDescription<EventStorage>()).GetHandleObjectInfo());
    EXPECT_TRUE(handle.Save());

    EXPECT_FALSE(Exists("session_1.estore"));
    EXPECT_TRUE(Exists("session_1_Page0.epage"));
    ASSERT_TRUE(Exists("session_7.estore"));
    const uint64_t onDisk = std::filesystem::file_size(mFolder.mPath / "session_7.estore");
    ASSERT_EQ(Budget().GetFiles().size(), 2u);
    EXPECT_EQ(Budget().GetFiles().back().mName, String("session_7.estore"));
    EXPECT_EQ(Budget().GetFiles().back().mSize, onDisk);
    EXPECT_EQ(Budget().GetTotalBytes(), onDisk + 5);

    // A page file that no loaded page holds goes without a wait.
    EXPECT_TRUE(Budget().MakeRoom(String("session_7_Page1.epage"), EventLogFileBudget::kSessionMaximumBytes - onDisk));
    EXPECT_FALSE(Exists("session_1_Page0.epage"));
    ObjCacheMgr::Get()->UnloadAddress(address);
}
