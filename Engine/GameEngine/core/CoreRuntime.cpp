#include "core/CoreRuntime.h"

#include "core/CoreStartUp.h"
#include "core/diag/ConsoleBase.h"

bool InitializeCoreRuntime()
{
    return StartUpToCore() && StartEngineUpTo(kCoreServiceStartUpRows);
}

void ShutdownCoreRuntime()
{
    ShutDownEngine();
}
