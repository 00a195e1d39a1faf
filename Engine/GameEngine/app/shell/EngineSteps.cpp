#include "app/shell/EngineSteps.h"

#include "app/shell/EngineStepTables.h"

#include <cstdint>
#include <cstring>

namespace
{

EngineStepTraceHook gTraceHook = nullptr;

// The functions filled into rows left empty, per table, by row index.
struct FilledRows
{
    bool (*functions[kMaxEngineStepRows])() = {};
};
FilledRows gFilled[static_cast<size_t>(EngineStepTable::Frame) + 1];
// Counts every fill, so that the frame's program knows when to be made again.
uint32_t gFillCount = 0;

// The frame table as it runs untraced, made again when a fill changes it: only the rows that call
// something, each with its function already taken from the row or its fill, and each run of rows on
// the steady condition behind one gate (function null) that asks it and, when it fails, skips to the
// end of the run. The frame runs every frame; the other tables run once and use the rows themselves.
struct FrameProgramEntry
{
    bool (*function)();  // null: the gate of a run of rows on the steady condition
    bool (*condition)(); // null: always; for a gate, the steady condition
    uint32_t runEnd;     // a gate's: the index after its run
};
struct FrameProgram
{
    FrameProgramEntry entries[2 * kMaxEngineStepRows];
    uint32_t count = 0;
    const EngineStep* steps = nullptr;
    uint32_t fillCount = 0;
    bool made = false;
};
FrameProgram gFrameProgram;

void MakeFrameProgram(const EngineStepList& list, const FilledRows& filled)
{
    FrameProgram& program = gFrameProgram;
    program.count = 0;
    uint32_t gate = 0;
    bool inRun = false;
    for (size_t i = 0; i < list.count && i < kMaxEngineStepRows; ++i)
    {
        const EngineStep& step = list.steps[i];
        bool (*const function)() = step.function != nullptr ? step.function : filled.functions[i];
        // A row without a function only asks its condition, which changes nothing.
        if (function == nullptr)
            continue;
        const bool steady = step.condition != nullptr && step.condition == list.steadyCondition;
        if (steady && !inRun)
        {
            gate = program.count;
            program.entries[program.count++] = {nullptr, step.condition, 0};
        }
        else if (!steady && inRun)
        {
            program.entries[gate].runEnd = program.count;
        }
        inRun = steady;
        program.entries[program.count++] = {function, steady ? nullptr : step.condition, 0};
    }
    if (inRun)
        program.entries[gate].runEnd = program.count;
    program.steps = list.steps;
    program.fillCount = gFillCount;
    program.made = true;
}

// The untraced frame: the rows the table would run, in its order, on the same conditions (the
// steady one asked once, at the first run that names it).
void RunFrameProgram()
{
    const FrameProgram& program = gFrameProgram;
    bool asked = false;
    bool held = false;
    const uint32_t count = program.count;
    for (uint32_t i = 0; i < count;)
    {
        const FrameProgramEntry& entry = program.entries[i];
        if (entry.function == nullptr)
        {
            if (!asked)
            {
                held = entry.condition();
                asked = true;
            }
            i = held ? i + 1 : entry.runEnd;
            continue;
        }
        ++i;
        if (entry.condition != nullptr && !entry.condition())
            continue;
        if (!entry.function())
            return;
    }
}

} // namespace

EngineStepList GetEngineSteps(EngineStepTable table)
{
    switch (table)
    {
    case EngineStepTable::Initialize: return GetInitializeSteps();
    case EngineStepTable::InitializeRender: return GetInitializeRenderSteps();
    case EngineStepTable::Shutdown: return GetShutdownSteps();
    case EngineStepTable::ShutdownRender: return GetShutdownRenderSteps();
    case EngineStepTable::Frame: return GetFrameSteps();
    }
    return {nullptr, 0, nullptr};
}

const char* GetEngineStepTableName(EngineStepTable table)
{
    static const char* const kNames[] = {"init", "init-render", "shutdown", "shutdown-render", "frame"};
    return kNames[static_cast<size_t>(table)];
}

void RunEngineSteps(EngineStepTable table)
{
    const EngineStepList list = GetEngineSteps(table);
    const FilledRows& filled = gFilled[static_cast<size_t>(table)];
    if (table == EngineStepTable::Frame && gTraceHook == nullptr)
    {
        const FrameProgram& program = gFrameProgram;
        if (!program.made || program.steps != list.steps || program.fillCount != gFillCount)
            MakeFrameProgram(list, filled);
        RunFrameProgram();
        return;
    }
    // The steady condition once asked this run: a row naming the one that held runs without asking
    // (two compares, the idle frame's common row), one naming the one that failed is skipped.
    bool (*const steady)() = list.steadyCondition;
    bool (*held)() = nullptr;
    bool (*failed)() = nullptr;
    for (size_t i = 0; i < list.count; ++i)
    {
        const EngineStep& step = list.steps[i];
        bool (*const condition)() = step.condition;
        if (condition != nullptr && condition != held)
        {
            if (condition == failed)
                continue;
            const bool holds = condition();
            if (condition == steady)
                (holds ? held : failed) = condition;
            if (!holds)
                continue;
        }
        if (gTraceHook != nullptr)
            gTraceHook(table, step);
        bool (*function)() = step.function != nullptr ? step.function : filled.functions[i];
        if (function != nullptr && !function())
            return;
    }
}

void SetEngineStepTraceHook(EngineStepTraceHook hook)
{
    gTraceHook = hook;
}

bool FillEngineStep(EngineStepTable table, const char* id, bool (*function)())
{
    const EngineStepList list = GetEngineSteps(table);
    for (size_t i = 0; i < list.count && i < kMaxEngineStepRows; ++i)
    {
        if (list.steps[i].function == nullptr && std::strcmp(list.steps[i].id, id) == 0)
        {
            gFilled[static_cast<size_t>(table)].functions[i] = function;
            ++gFillCount;
            return true;
        }
    }
    return false;
}

bool EngineStepStandIn()
{
    return true;
}
