// The start-up tables in the engine's lives: every row of the top layer's joined table and of core's
// service table has its types registered once per life (at the registration step), and starts once
// and stops once, at the steps that place it: the foundation's rows each at the engine's own step
// for it (the handle table at 13, the locations at 32 and last of all at 42...), the sound layer's
// with the sound system, the scene layer's and those above it before scripting boots and after
// scripting is gone, the save layer's with the save/load manager. A restart in place is a new life
// and does it all again.

#include "ShellTestSupport.h"

#include "app/AppStartUpRows.h"
#include "core/CoreStartUp.h"
#include "core/StartUp.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgNode.h"
#include "resources/patchset/ResourcePatchSetHooks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// Each row pass the runner made, with the step that made it ("init 14", "shutdown 25").
struct LifeRowPasses
{
    std::vector<std::string> registered;
    std::vector<std::string> started;
    std::vector<std::string> stopped;
};

// Every start and stop pass, in the order the runner made them ("start handle table").
std::vector<std::string>& RecordedLifeRowOrder()
{
    static std::vector<std::string> sOrder;
    return sOrder;
}

std::string& CurrentLifeStep()
{
    static std::string sStep;
    return sStep;
}

std::map<std::string, LifeRowPasses>& RecordedLifeRowPasses()
{
    static std::map<std::string, LifeRowPasses> sPasses;
    return sPasses;
}

void RecordLifeStep(EngineStepTable table, const EngineStep& step)
{
    CurrentLifeStep() = std::string(GetEngineStepTableName(table)) + " " + step.id;
}

void RecordLifeRowPass(const EngineStartUpRow& row, EngineStartUpPass pass)
{
    LifeRowPasses& passes = RecordedLifeRowPasses()[row.name];
    std::vector<std::string>& list = pass == EngineStartUpPass::Register ? passes.registered
                                     : pass == EngineStartUpPass::Start  ? passes.started
                                                                         : passes.stopped;
    list.push_back(CurrentLifeStep());
    if (pass != EngineStartUpPass::Register)
        RecordedLifeRowOrder().push_back(std::string(pass == EngineStartUpPass::Start ? "start " : "stop ") + row.name);
}

// Records the row passes of what it runs.
std::map<std::string, LifeRowPasses> RowPassesOf(void (*action)())
{
    RecordedLifeRowPasses().clear();
    RecordedLifeRowOrder().clear();
    CurrentLifeStep().clear();
    SetEngineStepTraceHook(&RecordLifeStep);
    EngineStartUp::SetRowHook(&RecordLifeRowPass);
    action();
    EngineStartUp::SetRowHook(nullptr);
    SetEngineStepTraceHook(nullptr);
    return RecordedLifeRowPasses();
}

using Steps = std::vector<std::string>;

// The foundation's rows (core to the script host, and core's services), where the engine's steps
// place them: most at a step of their own, those with neither start nor stop with their layer.
struct FoundationRowSteps
{
    const char* row;
    const char* start;
    const char* stop;
};

const FoundationRowSteps kFoundationRowSteps[] = {
    {"allocators", "init 5", "shutdown 50"},
    {"event pool", "init 6", "shutdown 49"},
    {"main thread", "init 7", "shutdown 49"},
    {"async heap", "init 20", "shutdown 46"},
    {"telemetry", "init 9", "shutdown 48"},
    {"console", "init 12", "shutdown 47"},
    {"thread pool", "init 17", "shutdown 44"},
    {"job scheduler", "init 18", "shutdown 44"},
    {"callback queues", "init 19", "shutdown 44"},
    {"queued actions", "init 21", "shutdown 2"},
    {"messages", "init 22", "shutdown 2"},
    {"meta types", "init 10", "shutdown 46"},
    {"stream meta types", "init 23", "shutdown 43"},
    {"stream operations", "init 23", "shutdown 43"},
    {"cache pages", "init 23", "shutdown 43"},
    {"resource locations", "init 32", "shutdown 42"},
    {"archives", "init 45", "shutdown 28"},
    {"resource sets", "init 26", "shutdown 42"},
    {"resource framer", "init 26", "shutdown 42"},
    {"handle table", "init 13", "shutdown 42"},
    {"object cache", "init 15", "shutdown 41"},
    {"bundles", "init 45", "shutdown 42"},
    {"async load queue", "init 45", "shutdown 28"},
    {"preload packages", "init 45", "shutdown 28"},
    {"event storage", "init 45", "shutdown 28"},
    {"localised texts", "init 45", "shutdown 28"},
    {"property sets", "init 41", "shutdown 42"},
    {"property key lookup", "init 41", "shutdown 42"},
    {"resource set preferences", "init 41", "shutdown 42"},
    {"script host", "init 26", "shutdown 18"},
};

using Steps = std::vector<std::string>;

// Where a row's start and stop belong: a foundation row at its steps; above the foundation, by the
// layer that owns it, with the sound system for the sound layer's, around scripting for the layers
// from the scene layer up, with the save/load manager for the save layer's. False for a foundation
// row this list does not know yet (a row added since).
bool ExpectedRowSteps(const char* name, EngineStartUpRank rank, Steps& start, Steps& stop)
{
    if (rank >= kSaveStartUpRank)
    {
        start = {"init 61"};
        stop = {"shutdown 26"};
        return true;
    }
    if (rank >= kSceneStartUpRank)
    {
        start = {"init 14"};
        stop = {"shutdown 25"};
        return true;
    }
    if (rank >= kSoundStartUpRank)
    {
        start = {"init 52"};
        stop = {"shutdown 32"};
        return true;
    }
    for (const FoundationRowSteps& steps : kFoundationRowSteps)
    {
        if (std::strcmp(steps.row, name) == 0)
        {
            start = {steps.start};
            stop = {steps.stop};
            return true;
        }
    }
    return false;
}

bool IsStepOf(const std::string& step, const char* table)
{
    return step.rfind(std::string(table) + " ", 0) == 0;
}

// One row: registered once at step 10 when `registers`, started and stopped once at its steps (a row
// the list does not know: once at some initialisation step, once at some shutdown step).
void ExpectRowOnce(const std::map<std::string, LifeRowPasses>& passes, const EngineStartUpRow& row,
                   EngineStartUpRank rank, bool registers)
{
    auto found = passes.find(row.name);
    const LifeRowPasses none;
    const LifeRowPasses& seen = found != passes.end() ? found->second : none;
    EXPECT_EQ(seen.registered, registers ? Steps{"init 10"} : Steps{}) << row.name;
    Steps start;
    Steps stop;
    if (ExpectedRowSteps(row.name, rank, start, stop))
    {
        EXPECT_EQ(seen.started, start) << row.name;
        EXPECT_EQ(seen.stopped, stop) << row.name;
        return;
    }
    ASSERT_EQ(seen.started.size(), 1u) << row.name;
    ASSERT_EQ(seen.stopped.size(), 1u) << row.name;
    EXPECT_TRUE(IsStepOf(seen.started[0], "init")) << row.name;
    EXPECT_TRUE(IsStepOf(seen.stopped[0], "shutdown")) << row.name;
}

// Every row of the tables, once at its steps; nothing outside the tables.
void ExpectEveryRowOnce(const std::map<std::string, LifeRowPasses>& passes, bool registers)
{
    for (size_t i = 0; i < kAppStartUpRows.size(); ++i)
        ExpectRowOnce(passes, kAppStartUpRows[i], kAppStartUpRows.ranks[i], registers);
    for (const EngineStartUpRow& row : kCoreServiceStartUpRows)
        ExpectRowOnce(passes, row, kCoreStartUpRank, registers);
    EXPECT_LE(passes.size(), kAppStartUpRows.size() + kCoreServiceStartUpRows.size())
        << "a row outside the start-up tables";
}

// Where `first` comes before `then` among the recorded passes.
bool PassesBefore(const char* first, const char* then)
{
    const std::vector<std::string>& order = RecordedLifeRowOrder();
    auto a = std::find(order.begin(), order.end(), first);
    auto b = std::find(order.begin(), order.end(), then);
    return a != order.end() && b != order.end() && a < b;
}

void RunOneLife()
{
    GameEngine::InitializeOnce(nullptr);
    GameEngine::Shutdown();
}

void RestartInPlace()
{
    GameEngine::Shutdown();
    GameEngine::InitializeOnce(nullptr);
}

} // namespace

TEST(LifeStartUpRowsTest, EveryRowIsReachedOnceInALifeAndStoppedOnceAtItsShutdown)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    ExpectEveryRowOnce(RowPassesOf(&RunOneLife), true);
}

TEST(LifeStartUpRowsTest, ARestartInPlaceStopsEveryRowAndStartsItAgain)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    GameEngine::SetResetFlags(GameEngine::kResetRequested, true);
    GameEngine::RequestReset();
    const std::map<std::string, LifeRowPasses> passes = RowPassesOf(&RestartInPlace);
    GameEngine::Shutdown();
    GameEngine::SetResetFlags(GameEngine::kResetFirstStart, true);

    // The shutdown of the first life stops each row once, the second life registers and starts it.
    ExpectEveryRowOnce(passes, true);
}

// What rows the shell used not to run do in a life: the dialog node kinds are known by name (node
// callbacks set by kind name), the resource sets tell the sound system of mounted sets; both end
// with the life.
TEST(LifeStartUpRowsTest, ALifeHasTheDialogNodeKindsAndTheSoundSlotsOfTheResourceSets)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    EXPECT_NE(DlgKindSymbolToNumber(Symbol("Exchange")), static_cast<int32_t>(eDlgNode_NoKind));
    EXPECT_NE(GetResourcePatchSetHooks().sound.synchronizeSound, nullptr);
    GameEngine::Shutdown();
    EXPECT_EQ(DlgKindSymbolToNumber(Symbol("Exchange")), static_cast<int32_t>(eDlgNode_NoKind));
    EXPECT_EQ(GetResourcePatchSetHooks().sound.synchronizeSound, nullptr);
}

// Rows that share a step run in the engine's order there: the framer after the sets it builds and
// before its way into the script host; at the end, the records, the framer and the sets before the
// locations they refer to, the queued actions before the messages, the thread contexts before the
// event pool.
TEST(LifeStartUpRowsTest, RowsThatShareAStepRunInTheEnginesOrder)
{
    ASSERT_FALSE(GameEngine::IsInitialized());
    RowPassesOf(&RunOneLife);
    EXPECT_TRUE(PassesBefore("start resource sets", "start resource framer"));
    EXPECT_TRUE(PassesBefore("start resource framer", "start script host"));
    EXPECT_TRUE(PassesBefore("stop handle table", "stop resource framer"));
    EXPECT_TRUE(PassesBefore("stop resource framer", "stop resource sets"));
    EXPECT_TRUE(PassesBefore("stop resource sets", "stop resource locations"));
    EXPECT_TRUE(PassesBefore("stop property sets", "stop handle table"));
    EXPECT_TRUE(PassesBefore("stop queued actions", "stop messages"));
    EXPECT_TRUE(PassesBefore("stop callback queues", "stop job scheduler"));
    EXPECT_TRUE(PassesBefore("stop job scheduler", "stop thread pool"));
    EXPECT_TRUE(PassesBefore("stop main thread", "stop event pool"));
    EXPECT_TRUE(PassesBefore("stop event pool", "stop allocators"));
}
