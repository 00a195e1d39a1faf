#include "core/StartUp.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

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

constexpr std::array kLowerRows{
    EngineStartUpRow{"a", &Register<'a'>, &Start<'a'>, &Stop<'a'>},
    EngineStartUpRow{"b", nullptr, &Start<'b'>, &Stop<'b'>},
};
constexpr std::array kUpperRows =
    JoinStartUpRows(kLowerRows, std::array{
                                    EngineStartUpRow{"c", &Register<'c'>, nullptr, nullptr},
                                    EngineStartUpRow{"d", nullptr, &Start<'d'>, &Stop<'d'>},
                                });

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

TEST(StartUpTable, JoinedTablesKeepTheLowerRowsFirst)
{
    static_assert(kUpperRows.size() == kLowerRows.size() + 2);
    for (size_t i = 0; i < kLowerRows.size(); ++i)
        EXPECT_STREQ(kUpperRows[i].name, kLowerRows[i].name);
    EXPECT_STREQ(kUpperRows[kLowerRows.size()].name, "c");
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
