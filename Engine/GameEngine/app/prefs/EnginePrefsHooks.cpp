#include "app/prefs/EnginePrefsHooks.h"

EnginePrefsHooks& GetEnginePrefsHooks()
{
    static EnginePrefsHooks sHooks;
    return sHooks;
}
