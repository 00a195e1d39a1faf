#include "streams/MetaStreamConsole.h"

#include <cstdarg>

#include "core/diag/ConsoleBase.h"
#include "core/CoreRuntime.h"

void MetaStreamPrint(int level, const char* pCategory, const char* pFormat, ...)
{
    ConsoleBase* console = GetCoreRuntimeConsole();
    if (!console)
        return;
    console->Lock();
    const int32_t oldLevel = console->GetLevel();
    const char* oldCategory = console->GetCategory();
    console->SetLevelAndCategory(level, pCategory);
    va_list args;
    va_start(args, pFormat);
    console->VPrintf(pFormat, args);
    va_end(args);
    console->SetLevelAndCategory(oldLevel, oldCategory);
    console->Unlock();
}
