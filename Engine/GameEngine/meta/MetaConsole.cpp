#include "meta/MetaConsole.h"

#include <cstdarg>

#include "core/diag/ConsoleBase.h"
#include "core/CoreRuntime.h"

void MetaConsolePrint(const char* pFormat, ...)
{
    ConsoleBase* console = GetCoreRuntimeConsole();
    if (!console)
        return;
    va_list args;
    va_start(args, pFormat);
    console->VPrintf(pFormat, args);
    va_end(args);
}
