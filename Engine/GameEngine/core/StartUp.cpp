#include "core/StartUp.h"

#include <cstring>

#include "core/diag/Diagnostics.h"

bool EngineStartUp::StartUpTo(const EngineStartUpRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const EngineStartUpRow& row = rows[i];
        const bool known = IsStarted(row.name);
        if (!known && mStartedCount == kMaxStartedRows)
        {
            EngineLog(LogLevel::Ordinary, "Start-up", "more than %zu start-up rows: \"%s\" not started\n",
                      kMaxStartedRows, row.name);
            return false;
        }
        if (row.registerTypes != nullptr)
            row.registerTypes();
        if (row.start != nullptr && !row.start())
        {
            if (!known && row.stop != nullptr)
                row.stop();
            return false;
        }
        if (!known)
            mStarted[mStartedCount++] = row;
    }
    return true;
}

void EngineStartUp::ShutDown()
{
    while (mStartedCount > 0)
    {
        const EngineStartUpRow& row = mStarted[--mStartedCount];
        if (row.stop != nullptr)
            row.stop();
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

EngineStartUp& GetEngineStartUp()
{
    static EngineStartUp sStartUp;
    return sStartUp;
}
