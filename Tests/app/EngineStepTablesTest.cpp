// The step tables: every step is named, numbered in order and owned; the rows other subsystems fill
// are the expected ones and can be filled.

#include "ShellTestSupport.h"

#include "app/shell/EnginePlatformSteps.h"
#include "resources/ObjCacheMgr.h"

#include <cstdlib>
#include <set>

namespace
{

// "31.2" → {31, 2}; "5" → {5, 0}.
std::pair<int, int> StepNumber(const char* id)
{
    char* rest = nullptr;
    const int major = static_cast<int>(std::strtol(id, &rest, 10));
    const int minor = *rest == '.' ? static_cast<int>(std::strtol(rest + 1, nullptr, 10)) : 0;
    return {major, minor};
}

} // namespace

TEST(EngineStepTablesTest, TablesNumberEveryStepInOrder)
{
    const struct
    {
        EngineStepTable table;
        int first;
        int last;
        bool contiguous; // every number from first to last has a row
    } cases[] = {
        {EngineStepTable::Initialize, 1, 68, true},
        {EngineStepTable::Shutdown, 1, 51, true},
        {EngineStepTable::InitializeRender, 31, 31, true},
        {EngineStepTable::ShutdownRender, 29, 29, true},
        {EngineStepTable::Frame, 3, 9, false},
    };
    for (const auto& c : cases)
    {
        const EngineStepList list = GetEngineSteps(c.table);
        ASSERT_GT(list.count, 0u);
        std::set<int> majors;
        std::pair<int, int> previous{0, 0};
        for (size_t i = 0; i < list.count; ++i)
        {
            const EngineStep& step = list.steps[i];
            ASSERT_NE(step.name, nullptr);
            EXPECT_GT(std::string(step.name).size(), 0u) << step.id;
            ASSERT_NE(step.owner, nullptr);
            EXPECT_GT(std::string(step.owner).size(), 0u) << step.id;
            const std::pair<int, int> number = StepNumber(step.id);
            EXPECT_GE(number, previous) << GetEngineStepTableName(c.table) << " " << step.id << " out of order";
            previous = number;
            majors.insert(number.first);
        }
        EXPECT_EQ(*majors.begin(), c.first);
        EXPECT_EQ(*majors.rbegin(), c.last);
        if (c.contiguous)
        {
            EXPECT_EQ(majors.size(), static_cast<size_t>(c.last - c.first + 1)) << GetEngineStepTableName(c.table);
        }
    }
}

TEST(EngineStepTablesTest, EmptyRowsBelongToThePlatformOrThePreferences)
{
    const char* const expected[] = {
        "init 16",     "init 33",     "init 35",     "init 36",       "init 37",     "init 38",
        "init 39",     "init 59",     "init 62",     "shutdown 3",    "shutdown 4",  "shutdown 8",
        "shutdown 14", "shutdown 27", "shutdown 31", "shutdown 38.1", "shutdown 45", "frame 8",
    };
    std::set<std::string> empty;
    for (EngineStepTable table : {EngineStepTable::Initialize, EngineStepTable::InitializeRender,
                                  EngineStepTable::Shutdown, EngineStepTable::ShutdownRender, EngineStepTable::Frame})
    {
        const EngineStepList list = GetEngineSteps(table);
        for (size_t i = 0; i < list.count; ++i)
        {
            const EngineStep& step = list.steps[i];
            if (step.function != nullptr)
                continue;
            empty.insert(std::string(GetEngineStepTableName(table)) + " " + step.id);
            const std::string owner = step.owner;
            EXPECT_TRUE(owner == "platform" || owner == "prefs") << step.id << " " << owner;
        }
    }
    EXPECT_EQ(empty, std::set<std::string>(std::begin(expected), std::end(expected)));
}

namespace
{
int gFilledCalls = 0;
bool CountFilledCall()
{
    ++gFilledCalls;
    return true;
}
} // namespace

TEST(EngineStepTablesTest, OnlyEmptyRowsCanBeFilledAndFilledRowsAreCalled)
{
    EXPECT_FALSE(FillEngineStep(EngineStepTable::Initialize, "5", &CountFilledCall)) << "a built row stays";
    EXPECT_FALSE(FillEngineStep(EngineStepTable::Initialize, "999", &CountFilledCall));
    ASSERT_TRUE(FillEngineStep(EngineStepTable::Shutdown, "3", &CountFilledCall));
    gFilledCalls = 0;
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
    EXPECT_EQ(gFilledCalls, 1);
    ASSERT_TRUE(FillEngineStep(EngineStepTable::Shutdown, "3", nullptr));
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
    EXPECT_EQ(gFilledCalls, 1);
}

namespace
{
int gFirstFillCalls = 0;
int gSecondFillCalls = 0;
bool CountFirstFill()
{
    ++gFirstFillCalls;
    return true;
}
bool CountSecondFillAndEndTheTable()
{
    ++gSecondFillCalls;
    return false;
}
float ObjectCacheTime()
{
    const ObjCacheMgr* cache = ObjCacheMgr::Get();
    return cache != nullptr ? cache->GetCacheTime() : -1.0f;
}
} // namespace

// The untraced frame runs from what the rows and their fills hold: a fill changed after frames made
// from the previous one counts from the next frame, on frames with and without time, and a filled
// function that answers false still ends the frame at its row (the object cache after it is not
// updated).
TEST(EngineStepTablesTest, AFrameRowFilledBetweenFramesRunsFromTheNextFrame)
{
    ManualEngineClock clock;
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    clock.Advance(16);
    GameEngine::Loop(); // the first frame has settled the timer
    gFirstFillCalls = 0;
    gSecondFillCalls = 0;
    const struct
    {
        bool (*fill)();
        uint64_t gapMs;
        bool cacheAdvances;
    } cases[] = {
        {&CountFirstFill, 16, true},
        {&CountFirstFill, 0, false}, // no time: the untimed rows still run
        {&CountSecondFillAndEndTheTable, 16, false},
        {&CountFirstFill, 33, true},
        {nullptr, 16, true},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(FillEngineStep(EngineStepTable::Frame, "8", c.fill));
        const int first = gFirstFillCalls;
        const int second = gSecondFillCalls;
        const float cacheTime = ObjectCacheTime();
        clock.Advance(c.gapMs);
        GameEngine::Loop();
        EXPECT_EQ(gFirstFillCalls - first, c.fill == &CountFirstFill ? 1 : 0) << c.gapMs;
        EXPECT_EQ(gSecondFillCalls - second, c.fill == &CountSecondFillAndEndTheTable ? 1 : 0) << c.gapMs;
        EXPECT_EQ(ObjectCacheTime() > cacheTime, c.cacheAdvances) << c.gapMs;
    }
    GameEngine::Shutdown();
    InstallEnginePlatform(); // the row's own function again
}
