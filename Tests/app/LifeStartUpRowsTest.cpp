// The start-up table in the engine's lives: every row of the top layer's joined table has its types
// registered once per life (at the registration step), and every row of the layers the shell runs
// as tables (the sound layer and above) starts once and stops once, at the steps that place them:
// the sound layer's with the sound system, the scene layer's and those above it before scripting
// boots and after scripting is gone, the save layer's with the save/load manager. A restart in place
// is a new life and does it all again.

#include "ShellTestSupport.h"

#include "core/StartUp.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgNode.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "save/SaveStartUp.h"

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
}

// Records the row passes of what it runs.
std::map<std::string, LifeRowPasses> RowPassesOf(void (*action)())
{
    RecordedLifeRowPasses().clear();
    CurrentLifeStep().clear();
    SetEngineStepTraceHook(&RecordLifeStep);
    EngineStartUp::SetRowHook(&RecordLifeRowPass);
    action();
    EngineStartUp::SetRowHook(nullptr);
    SetEngineStepTraceHook(nullptr);
    return RecordedLifeRowPasses();
}

using Steps = std::vector<std::string>;

// Where a row's start and stop belong, by the layer that owns it: with the sound system for the
// sound layer's, around scripting for the layers from the scene layer up, with the save/load manager
// for the save layer's; none for the layers below the sound layer, whose calls the shell's own steps
// make.
void ExpectedRowSteps(EngineStartUpRank rank, Steps& start, Steps& stop)
{
    if (rank >= kSaveStartUpRank)
    {
        start = {"init 61"};
        stop = {"shutdown 26"};
    }
    else if (rank >= kSceneStartUpRank)
    {
        start = {"init 14"};
        stop = {"shutdown 25"};
    }
    else if (rank >= kSoundStartUpRank)
    {
        start = {"init 52"};
        stop = {"shutdown 32"};
    }
    else
    {
        start.clear();
        stop.clear();
    }
}

// Every row of the table, registered once at step 10 when `registers`, started and stopped once at
// its steps; nothing outside the table.
void ExpectEveryRowOnce(const std::map<std::string, LifeRowPasses>& passes, bool registers)
{
    for (size_t i = 0; i < kSaveStartUpRows.size(); ++i)
    {
        const EngineStartUpRow& row = kSaveStartUpRows[i];
        Steps start;
        Steps stop;
        ExpectedRowSteps(kSaveStartUpRows.ranks[i], start, stop);
        auto found = passes.find(row.name);
        const LifeRowPasses none;
        const LifeRowPasses& seen = found != passes.end() ? found->second : none;
        EXPECT_EQ(seen.registered, registers ? Steps{"init 10"} : Steps{}) << row.name;
        EXPECT_EQ(seen.started, start) << row.name;
        EXPECT_EQ(seen.stopped, stop) << row.name;
    }
    EXPECT_LE(passes.size(), kSaveStartUpRows.size()) << "a row outside the top layer's table";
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
