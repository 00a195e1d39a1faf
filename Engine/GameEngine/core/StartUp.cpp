#include "core/StartUp.h"

#include <cstring>

#include "core/diag/Diagnostics.h"

namespace
{

EngineStartUpRowHook gRowHook = nullptr;

// The started rows are searched by name for every row started (a life starts over a hundred), and
// most names differ in their first byte: that is compared before a call compares the rest.
bool SameRowName(const char* a, const char* b)
{
    return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0);
}

void TellRowHook(const EngineStartUpRow& row, EngineStartUpPass pass)
{
    if (gRowHook != nullptr)
        gRowHook(row, pass);
}

void RegisterRow(const EngineStartUpRow& row)
{
    TellRowHook(row, EngineStartUpPass::Register);
    if (row.registerTypes != nullptr)
        row.registerTypes();
}

} // namespace

bool EngineStartUp::StartRow(const EngineStartUpRow& row)
{
    const bool known = IsStarted(row.name);
    if (!known && mStartedCount == kMaxStartedRows)
    {
        EngineLog(LogLevel::Ordinary, "Start-up", "more than %zu start-up rows: \"%s\" not started\n", kMaxStartedRows,
                  row.name);
        return false;
    }
    TellRowHook(row, EngineStartUpPass::Start);
    if (row.start != nullptr && !row.start())
    {
        if (!known && row.stop != nullptr)
            row.stop();
        return false;
    }
    if (!known)
        mStarted[mStartedCount++] = row;
    return true;
}

bool EngineStartUp::StartUpTo(const EngineStartUpRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        RegisterRow(rows[i]);
        if (!StartRow(rows[i]))
            return false;
    }
    return true;
}

void EngineStartUp::RegisterTypes(const EngineStartUpRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RegisterRow(rows[i]);
}

bool EngineStartUp::Start(const EngineStartUpRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!StartRow(rows[i]))
            return false;
    }
    return true;
}

void EngineStartUp::StopStartedRow(size_t index)
{
    const EngineStartUpRow row = mStarted[index];
    for (size_t i = index + 1; i < mStartedCount; ++i)
        mStarted[i - 1] = mStarted[i];
    --mStartedCount;
    TellRowHook(row, EngineStartUpPass::Stop);
    if (row.stop != nullptr)
        row.stop();
}

void EngineStartUp::ShutDown()
{
    while (mStartedCount > 0)
        StopStartedRow(mStartedCount - 1);
}

void EngineStartUp::ShutDown(const EngineStartUpRow* rows, size_t count)
{
    for (size_t i = mStartedCount; i > 0; --i)
    {
        for (size_t r = 0; r < count; ++r)
        {
            if (SameRowName(mStarted[i - 1].name, rows[r].name))
            {
                StopStartedRow(i - 1);
                break;
            }
        }
    }
}

bool EngineStartUp::IsStarted(const char* name) const
{
    for (size_t i = 0; i < mStartedCount; ++i)
    {
        if (SameRowName(mStarted[i].name, name))
            return true;
    }
    return false;
}

void EngineStartUp::SetRowHook(EngineStartUpRowHook hook)
{
    gRowHook = hook;
}

EngineStartUp& GetEngineStartUp()
{
    static EngineStartUp sStartUp;
    return sStartUp;
}
