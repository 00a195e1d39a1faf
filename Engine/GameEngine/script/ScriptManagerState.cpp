#include "script/ScriptManagerState.h"

#include "script/ScriptHostHooks.h"

#include <chrono>

namespace {

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double (*gCollectorClock)() = &SteadySeconds;

ScriptManagerState& MakeState()
{
    static ScriptManagerState state;
    // The first collection is measured from the start of the process.
    state.lastCollectionTime = gCollectorClock();
    return state;
}

} // namespace

ScriptManagerState& GetScriptManagerState()
{
    static ScriptManagerState& state = MakeState();
    return state;
}

RandomGenerator& GetScriptRandomGenerator()
{
    return GetScriptManagerState().random;
}

ScriptHostHooks& GetScriptHostHooks()
{
    static ScriptHostHooks hooks;
    return hooks;
}

double ScriptCollectorNow()
{
    return gCollectorClock();
}

void ScriptManager::SetCollectorClock(double (*clock)())
{
    gCollectorClock = clock != nullptr ? clock : &SteadySeconds;
}
