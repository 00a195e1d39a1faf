#include "core/StartUp.h"

#include <cstring>

#include "core/diag/Diagnostics.h"

namespace
{

EngineStartUpRowHook gRowHook = nullptr;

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
            if (std::strcmp(mStarted[i - 1].name, rows[r].name) == 0)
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
        if (std::strcmp(mStarted[i].name, name) == 0)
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
