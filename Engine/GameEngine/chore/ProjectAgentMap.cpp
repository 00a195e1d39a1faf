#include "chore/ProjectAgentMap.h"

#include <new>

#include "core/diag/ConsoleBase.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleLock.h"
#include "resources/HandleObjectInfo.h"

const char* const kActorToAgentMapKey = "Actor to Agent Map";
const char* const kAgentMapKey = "Agent Map";

namespace
{
// Plain state: the lock is held through a pointer so that nothing is released at process exit,
// after the object cache may be gone; engine shutdown releases it (ResetProjectAgentMap).
struct ProjectAgentMapState
{
    bool mbHandleMade = false;
    bool mbMissingNoted = false;
    HandleLock<AgentMap>* mpResident = nullptr;
};

ProjectAgentMapState& ProjectAgentMapStateOf()
{
    static ProjectAgentMapState sState;
    return sState;
}
} // namespace

Handle<AgentMap> GetProjectAgentMap()
{
    ProjectAgentMapState& state = ProjectAgentMapStateOf();
    Handle<PropertySet> hPrefs = GetGlobalPrefs();
    if (HandleObjectInfo* record = hPrefs.GetHandleObjectInfo())
        record->EnsureLoaded();
    PropertySet* prefs = hPrefs.GetObject();
    static const Symbol sAgentMapKey(kAgentMapKey);
    const String* name = prefs != nullptr ? prefs->GetKeyValue<String>(sAgentMapKey) : nullptr;
    if (name == nullptr || name->empty())
    {
        if (!state.mbMissingNoted)
        {
            state.mbMissingNoted = true;
            if (ConsoleBase* console = GetEngineConsole())
                console->Printf("The project names no agent map (\"%s\")\n", kAgentMapKey);
        }
        return Handle<AgentMap>();
    }
    Handle<AgentMap> hMap = Handle<AgentMap>::HandleFromName(Symbol(*name));
    if (!state.mbHandleMade)
    {
        state.mbHandleMade = true;
        if (HandleObjectInfo* record = hMap.GetHandleObjectInfo())
        {
            record->EnsureLoaded();
            record->SetEmbeddedRegistered(true);
        }
        delete state.mpResident;
        state.mpResident = new (std::nothrow) HandleLock<AgentMap>(hMap);
    }
    return hMap;
}

void ResetProjectAgentMap()
{
    ProjectAgentMapState& state = ProjectAgentMapStateOf();
    state.mbHandleMade = false;
    state.mbMissingNoted = false;
    delete state.mpResident;
    state.mpResident = nullptr;
}

String AgentMapActorToAgent(const AgentMap& map, const String& actor)
{
    return map.ActorToAgent(actor);
}
