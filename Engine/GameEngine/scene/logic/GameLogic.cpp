#include "scene/logic/GameLogic.h"

#include "address/ResourceAddress.h"
#include "core/diag/Diagnostics.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/GlobalPrefs.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentPropertySets.h"

namespace
{
constexpr const char* kRuntimeGameLogicName = "runtime_game_logic.prop";

struct GameLogicState
{
    Handle<PropertySet> mhProps;
    // The agent whose set is the logic set since SetAgent (null otherwise), for the warning of a
    // later Clear.
    String mAgentName;
};

GameLogicState& State()
{
    static GameLogicState sState;
    return sState;
}
} // namespace

bool GameLogic::Initialize()
{
    State().mAgentName = String();
    State().mhProps = GetOrCreateCachePropertySet(Symbol(kRuntimeGameLogicName));
    const String name = GetDefaultGameLogicName();
    Handle<PropertySet> defaults;
    if (!name.empty())
        defaults = Handle<PropertySet>(ResourceAddress(name, ResourceAddress::eScheme_Locator));
    Set(defaults);
    return State().mhProps.GetObject() != nullptr;
}

void GameLogic::Shutdown()
{
    State().mhProps.Clear();
    State().mAgentName = String();
}

void GameLogic::Set(const Handle<PropertySet>& hDefaults)
{
    PropertySet* current = State().mhProps.GetObject();
    HandleObjectInfo* record = hDefaults.GetHandleObjectInfo();
    if (current && record && (record == State().mhProps.GetHandleObjectInfo() || current->IsMyParent(hDefaults, true)))
        return;
    Clear();
    current = State().mhProps.GetObject();
    if (current && hDefaults.GetObject())
        current->AddParent(hDefaults, false, false, false, false);
}

void GameLogic::SetAgent(Agent* pAgent)
{
    if (!pAgent)
        return;
    State().mhProps = pAgent->mhAgentProps;
    State().mAgentName = pAgent->GetName();
}

void GameLogic::Clear()
{
    PropertySet* current = State().mhProps.GetObject();
    if (!current)
        return;
    // Clearing an agent's set wipes that agent's own state: say so, since scripts rarely mean it.
    if (!State().mAgentName.empty())
        EngineLog(LogLevel::Ordinary, nullptr, "GameLogicClear: clearing the property set of agent %s\n",
                  State().mAgentName.c_str());
    current->ClearParents(0);
    current->ClearKeys(true);
}

void GameLogic::SetChangedCallback(const String&) {}

Handle<PropertySet> GetGameLogicProps()
{
    return State().mhProps;
}

String GetDefaultGameLogicName()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    PropertySet* set = prefs.GetObject();
    if (!set)
        return String();
    if (!set->ExistKey(PropertyKeys::DefaultGameLogicProperties, true))
        set->SetKeyValue(PropertyKeys::DefaultGameLogicProperties, String());
    const String* name = set->GetKeyValue<String>(PropertyKeys::DefaultGameLogicProperties);
    return name ? *name : String();
}
