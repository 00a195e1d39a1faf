#pragma once

// The engine's ordered step tables: initialisation, the render start-up inside it, shutdown, the
// render teardown inside it, and the frame. Each row names its step (its number, the call it makes
// and the subsystem that owns the call) and gives the function that does it. A row whose owner is
// not built yet calls that owner's stand-in, which does nothing; a row whose function is null is
// one that another part of the application fills: it is still traced. A row's condition (null:
// always) decides whether it runs at all; a function that answers false ends its table there.

#include <cstddef>

enum class EngineStepTable
{
    Initialize,
    InitializeRender,
    Shutdown,
    ShutdownRender,
    Frame,
};

struct EngineStep
{
    const char* id;      // "31", "31.2", "7.12"
    const char* name;    // the call, as the engine names it
    const char* owner;   // the subsystem that owns the call
    bool (*function)();  // false ends the table; null: traced, nothing called
    bool (*condition)(); // null: always
};

struct EngineStepList
{
    const EngineStep* steps;
    size_t count;
    // A condition whose answer no row of the table can change once the table has asked it (null:
    // none): a run asks it once, at its first row that names it, and keeps the answer for the others.
    bool (*steadyCondition)();
};

EngineStepList GetEngineSteps(EngineStepTable table);
const char* GetEngineStepTableName(EngineStepTable table);

// Runs a table's rows in order: each row whose condition holds is traced, then called. The table's
// steady condition is asked once a run. The frame table, untraced, runs a program made from its rows
// and fills whenever a fill has changed since: a fill made while a frame runs counts from the next.
void RunEngineSteps(EngineStepTable table);

// Told about every row that runs, before its function (tests record the order). Null removes it.
using EngineStepTraceHook = void (*)(EngineStepTable table, const EngineStep& step);
void SetEngineStepTraceHook(EngineStepTraceHook hook);

// Fills a row whose function is null (the owner's code, when it starts); false when no such row is
// left empty. Null empties it again.
bool FillEngineStep(EngineStepTable table, const char* id, bool (*function)());

// An owner's rows, filled together: true when every one was filled.
struct EngineStepFill
{
    EngineStepTable table;
    const char* id;
    bool (*function)();
};
template <size_t Count>
bool FillEngineSteps(const EngineStepFill (&rows)[Count])
{
    bool all = true;
    for (const EngineStepFill& row : rows)
        all = FillEngineStep(row.table, row.id, row.function) && all;
    return all;
}

// Row helpers: a call whose result the table does not use, and the stand-in of an owner that is not
// built yet.
template <auto Function>
bool EngineStepCall()
{
    Function();
    return true;
}
bool EngineStepStandIn();
