#include "core/StartUp.h"
#include "core/StartUpTable.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// What the rows of a test table did, in order: "register a", "start a", "stop a"...
std::vector<std::string> gCalls;
bool gFailB = false;

template <char Name>
void Register()
{
    gCalls.push_back(std::string("register ") + Name);
}
template <char Name>
bool Start()
{
    gCalls.push_back(std::string("start ") + Name);
    return !(Name == 'b' && gFailB);
}
template <char Name>
void Stop()
{
    gCalls.push_back(std::string("stop ") + Name);
}

constexpr std::array kLowerOwnRows{
    EngineStartUpRow{"a", &Register<'a'>, &Start<'a'>, &Stop<'a'>},
    EngineStartUpRow{"b", nullptr, &Start<'b'>, &Stop<'b'>},
};
constexpr auto kLowerRows = JoinStartUpRows<10, kLowerOwnRows>();
constexpr std::array kUpperOwnRows{
    EngineStartUpRow{"c", &Register<'c'>, nullptr, nullptr},
    EngineStartUpRow{"d", nullptr, &Start<'d'>, &Stop<'d'>},
};
constexpr auto kUpperRows = JoinStartUpRows<20, kUpperOwnRows, kLowerRows>();

// Two layers over the lower one, and a top layer that uses both (naming the higher-ranked first).
constexpr std::array kLeftOwnRows{EngineStartUpRow{"left", nullptr, &Start<'l'>, &Stop<'l'>}};
constexpr auto kLeftRows = JoinStartUpRows<30, kLeftOwnRows, kLowerRows>();
constexpr std::array kRightOwnRows{EngineStartUpRow{"right", nullptr, &Start<'r'>, &Stop<'r'>}};
constexpr auto kRightRows = JoinStartUpRows<40, kRightOwnRows, kLowerRows>();
constexpr std::array kTopOwnRows{EngineStartUpRow{"top", nullptr, &Start<'t'>, &Stop<'t'>}};
constexpr auto kTopRows = JoinStartUpRows<50, kTopOwnRows, kRightRows, kLeftRows>();

class StartUpTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        gFailB = false;
    }
    EngineStartUp mStartUp;
};

TEST_F(StartUpTableTest, RowsRegisterThenStartInOrderAndStopInTheMirrorOrder)
{
    ASSERT_TRUE(mStartUp.StartUpTo(kUpperRows));
    EXPECT_EQ(mStartUp.GetStartedCount(), kUpperRows.size());
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register a", "start a", "start b", "register c",
                                               "start d",    "stop d",  "stop b",  "stop a"};
    EXPECT_EQ(gCalls, expected);
    EXPECT_EQ(mStartUp.GetStartedCount(), 0u);
    EXPECT_FALSE(mStartUp.IsStarted("a"));
}

TEST_F(StartUpTableTest, StartingAgainRunsTheRowsAgainButStopsEachOnce)
{
    ASSERT_TRUE(mStartUp.StartUpTo(kLowerRows));
    ASSERT_TRUE(mStartUp.StartUpTo(kUpperRows));
    EXPECT_EQ(mStartUp.GetStartedCount(), kUpperRows.size());
    gCalls.clear();
    ASSERT_TRUE(mStartUp.StartUpTo(kLowerRows));
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register a", "start a", "start b", "stop d", "stop b", "stop a"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(StartUpTableTest, AFailedRowIsUndoneAndOnlyTheRowsBeforeItStop)
{
    gFailB = true;
    EXPECT_FALSE(mStartUp.StartUpTo(kUpperRows));
    EXPECT_TRUE(mStartUp.IsStarted("a"));
    EXPECT_FALSE(mStartUp.IsStarted("b"));
    EXPECT_FALSE(mStartUp.IsStarted("c"));
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register a", "start a", "start b", "stop b", "stop a"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(StartUpTableTest, ShuttingDownWhatNeverStartedDoesNothing)
{
    mStartUp.ShutDown();
    EXPECT_TRUE(mStartUp.StartUpTo(kLowerRows.data(), 0));
    mStartUp.ShutDown();
    EXPECT_TRUE(gCalls.empty());
}

// A caller that registers every type at one moment and starts bands of the table later: the
// registration starts nothing, the start registers nothing, and a band stops alone, last first,
// leaving the rows of the other bands started.
TEST_F(StartUpTableTest, BandsOfATableStartAfterTheRegistrationAndStopAlone)
{
    mStartUp.RegisterTypes(kUpperRows);
    EXPECT_EQ(mStartUp.GetStartedCount(), 0u);
    const EngineStartUpRows lower = StartUpRowsOfRanks(kUpperRows, 10, 20);
    const EngineStartUpRows upper = StartUpRowsOfRanks(kUpperRows, 20, 30);
    ASSERT_EQ(lower.size(), kLowerRows.size());
    ASSERT_EQ(upper.size(), kUpperOwnRows.size());
    EXPECT_STREQ(upper.data()->name, "c");
    EXPECT_EQ(StartUpRowsOfRanks(kUpperRows, 30, 40).size(), 0u);
    ASSERT_TRUE(mStartUp.Start(lower));
    ASSERT_TRUE(mStartUp.Start(upper));
    mStartUp.ShutDown(lower);
    EXPECT_FALSE(mStartUp.IsStarted("a"));
    EXPECT_FALSE(mStartUp.IsStarted("b"));
    EXPECT_TRUE(mStartUp.IsStarted("c"));
    EXPECT_TRUE(mStartUp.IsStarted("d"));
    mStartUp.ShutDown(lower); // stopped already: nothing
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register a", "register c", "start a", "start b",
                                               "start d",    "stop b",     "stop a",  "stop d"};
    EXPECT_EQ(gCalls, expected);
}

// The row hook hears every row each pass reaches, with or without a function for it.
std::vector<std::string> gStartUpRowPasses;
void RecordStartUpRowPass(const EngineStartUpRow& row, EngineStartUpPass pass)
{
    const char* passNames[] = {"register", "start", "stop"};
    gStartUpRowPasses.push_back(std::string(passNames[static_cast<int>(pass)]) + " " + row.name);
}

TEST_F(StartUpTableTest, TheRowHookHearsEveryRowOfEachPass)
{
    gStartUpRowPasses.clear();
    EngineStartUp::SetRowHook(&RecordStartUpRowPass);
    ASSERT_TRUE(mStartUp.StartUpTo(kUpperOwnRows));
    mStartUp.ShutDown();
    EngineStartUp::SetRowHook(nullptr);
    ASSERT_TRUE(mStartUp.StartUpTo(kUpperOwnRows));
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register c", "start c", "register d", "start d", "stop d", "stop c"};
    EXPECT_EQ(gStartUpRowPasses, expected);
}

TEST(StartUpTable, JoinedTablesKeepTheLowerRowsFirst)
{
    static_assert(kUpperRows.size() == kLowerRows.size() + 2);
    for (size_t i = 0; i < kLowerRows.size(); ++i)
        EXPECT_STREQ(kUpperRows[i].name, kLowerRows[i].name);
    EXPECT_STREQ(kUpperRows[kLowerRows.size()].name, "c");
}

TEST(StartUpTable, ALayerUsedTwiceBringsItsRowsOnceAndRanksOrderTheJoin)
{
    static_assert(kTopRows.size() == kLowerRows.size() + 3);
    const std::vector<std::string> expected = {"a", "b", "left", "right", "top"};
    std::vector<std::string> names;
    for (const EngineStartUpRow& row : kTopRows)
        names.push_back(row.name);
    EXPECT_EQ(names, expected);
    for (size_t i = 1; i < kTopRows.size(); ++i)
        EXPECT_LE(kTopRows.ranks[i - 1], kTopRows.ranks[i]) << kTopRows[i].name;
    EXPECT_EQ(kTopRows.ranks.back(), 50u);
}

TEST_F(StartUpTableTest, StartingTwoLayersOverOneStartsTheSharedRowsOnce)
{
    ASSERT_TRUE(mStartUp.StartUpTo(kLeftRows));
    ASSERT_TRUE(mStartUp.StartUpTo(kTopRows));
    EXPECT_EQ(mStartUp.GetStartedCount(), kTopRows.size());
    mStartUp.ShutDown();
    const std::vector<std::string> expected = {"register a", "start a", "start b", "start l", "register a",
                                               "start a",    "start b", "start l", "start r", "start t",
                                               "stop t",     "stop r",  "stop l",  "stop b",  "stop a"};
    EXPECT_EQ(gCalls, expected);
}

// The program's environment started the core on the thread that runs the tests, so that thread is
// the main thread whichever test comes first; another thread asking first does not take its place.
TEST(StartUpTable, TheThreadThatStartsTheEngineIsTheMainThread)
{
    bool otherIsMain = true;
    int32_t otherIndex = eThreadIndex_Main;
    std::thread other([&] {
        otherIsMain = IsMainThread();
        otherIndex = GetThreadIndex();
    });
    other.join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_EQ(otherIndex, eThreadIndex_NoContext);
    EXPECT_TRUE(IsMainThread());
    EXPECT_STREQ(GetThreadName(), "MainThread");
    EXPECT_TRUE(GetEngineStartUp().IsStarted("main thread"));
}

} // namespace

// A start-up remembers a bounded number of rows: the first row past the bound is refused (the start
// answers false) and nothing already started is lost.
TEST(StartUpCapacityTest, ARowPastTheBoundIsRefusedAndTheStartedStay)
{
    constexpr size_t kCount = EngineStartUp::kMaxStartedRows + 1;
    std::vector<std::string> names;
    names.reserve(kCount);
    std::vector<EngineStartUpRow> rows;
    for (size_t i = 0; i < kCount; ++i)
    {
        names.push_back("capacity row " + std::to_string(i));
        rows.push_back(EngineStartUpRow{names.back().c_str(), nullptr, nullptr, nullptr});
    }
    EngineStartUp startUp;
    EXPECT_FALSE(startUp.StartUpTo(rows.data(), rows.size()));
    EXPECT_EQ(startUp.GetStartedCount(), EngineStartUp::kMaxStartedRows);
    EXPECT_TRUE(startUp.IsStarted(names.front().c_str()));
    EXPECT_FALSE(startUp.IsStarted(names.back().c_str()));
    // Rows already known start again within the bound.
    EXPECT_TRUE(startUp.StartUpTo(rows.data(), EngineStartUp::kMaxStartedRows));
    startUp.ShutDown();
    EXPECT_EQ(startUp.GetStartedCount(), 0u);
}
