#include "app/shell/EngineSteps.h"

#include "app/shell/EngineStepTables.h"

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
            return true;
        }
    }
    return false;
}

bool EngineStepStandIn()
{
    return true;
}
