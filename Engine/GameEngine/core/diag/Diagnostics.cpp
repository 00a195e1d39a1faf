#include "core/diag/Diagnostics.h"

#include "core/diag/ConsoleBase.h"

#include <cstdio>

void EngineLogV(LogLevel level, const char* category, const char* format, va_list args)
{
    ConsoleBase* console = GetEngineConsole();
    if (console == nullptr)
        return;
    console->Lock();
    const LogLevel oldLevel = console->GetLevel();
    const char* oldCategory = console->GetCategory();
    console->SetLevelAndCategory(level, category);
    console->VPrintf(format, args);
    console->SetLevelAndCategory(oldLevel, oldCategory);
    console->Unlock();
}

void EngineLog(LogLevel level, const char* category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineLogV(level, category, format, args);
    va_end(args);
}

void EngineLogRefusal(const char* category, const char* format, va_list args)
{
    if (GetEngineConsole() == nullptr)
        return;
    // "<category>: <reason>\n", formatted once so the line reaches the console whole.
    char reason[512];
    std::vsnprintf(reason, sizeof(reason), format, args);
    EngineLog(LogLevel::Ordinary, category, "%s: %s\n", category != nullptr ? category : "data", reason);
}

bool RefuseData(const char* category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineLogRefusal(category, format, args);
    va_end(args);
    return false;
}
