#include "chore/functions/StyleIdleScriptFunctions.h"

#include "animation/AnimOrChore.h"
#include "chore/ProjectAgentMap.h"
#include "chore/Style.h"
#include "chore/StyleGuide.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleSwitches.h"
#include "core/diag/Diagnostics.h"
#include "core/math/SaturatingConvert.h"
#include "language/ActorAgentMapper.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
String StyleTextArgument(lua_State* L, int index)
{
    String text;
    LuaReadText(L, index, text);
    return text;
}

// The project's agent map, loaded on demand; null without one.
AgentMap* LoadedProjectAgentMap()
{
    Handle<AgentMap> hMap = GetProjectAgentMap();
    if (HandleObjectInfo* record = hMap.GetHandleObjectInfo())
        record->EnsureLoaded();
    return hMap.GetObject();
}

// A table (keys 1..n) of the names that `walk` hands to its adder, walking the project's agent map;
// no result without a map.
template <class Walk>
int PushMapNameTable(lua_State* L, Walk walk)
{
    lua_settop(L, 0);
    const AgentMap* map = LoadedProjectAgentMap();
    if (map == nullptr)
        return 0;
    lua_newtable(L);
    int index = 1;
    walk(*map, [&](const String& name) {
        lua_pushstring(L, name.c_str());
        lua_rawseti(L, -2, index++);
    });
    return 1;
}

int luaActorToAgent(lua_State* L)
{
    const String actor = StyleTextArgument(L, 1);
    lua_settop(L, 0);
    lua_pushstring(L, ActorToAgentName(actor).c_str());
    return 1;
}

int luaAgentToActor(lua_State* L)
{
    const String agent = StyleTextArgument(L, 1);
    lua_settop(L, 0);
    const AgentMap* map = LoadedProjectAgentMap();
    lua_pushstring(L, map != nullptr ? map->AgentToActor(agent).c_str() : "");
    return 1;
}

// The walks of models and agents end at the first empty name.
int luaAgentToModels(lua_State* L)
{
    const String agent = StyleTextArgument(L, 1);
    return PushMapNameTable(L, [&](const AgentMap& map, auto add) {
        for (String model = map.GetNextModel(agent, nullptr); !model.empty(); model = map.GetNextModel(agent, &model))
            add(model);
    });
}

int luaModelToAgents(lua_State* L)
{
    const String model = StyleTextArgument(L, 1);
    return PushMapNameTable(L, [&](const AgentMap& map, auto add) {
        for (String agent = map.ModelToAgent(model, nullptr); !agent.empty(); agent = map.ModelToAgent(model, &agent))
            add(agent);
    });
}

int luaGetAgents(lua_State* L)
{
    return PushMapNameTable(L, [](const AgentMap& map, auto add) {
        for (const auto& entry : map.maAgents)
            add(entry.first);
    });
}

int luaStyleIdleUsePersistentBehavior(lua_State* L)
{
    lua_settop(L, 0);
    SetStyleIdleSlotEnabled(true, -1);
    return 0;
}

int luaStyleIdleSetPersistentBehavior(lua_State* L)
{
    const int32_t slot = LuaReadInt(L, 1);
    const bool enabled = LuaReadBool(L, 2);
    lua_settop(L, 0);
    // Slots are numbered from 1; counted down in floating point, the reader's lowest stays lowest.
    SetStyleIdleSlotEnabled(enabled, SaturatingFloatToInt32(static_cast<double>(slot) - 1.0));
    return 0;
}

int luaStyleIdleSetManualControl(lua_State* L)
{
    const bool on = LuaReadBool(L, 1);
    lua_settop(L, 0);
    SetStyleManualControl(on);
    return 0;
}

// The newer system: the mood's entry of the guide's "-IDLES" set gets the idle (the result stays
// false).
void StoreMoodIdle(const String& guideName, const String& mood, const AnimOrChore& idle)
{
    Handle<PropertySet> hIdles;
    GetHandleFromName(hIdles, Style::GetIdlesPropName(guideName), GetMetaClassDescription<PropertySet>());
    if (HandleObjectInfo* record = hIdles.GetHandleObjectInfo())
        record->EnsureLoaded();
    PropertySet* idles = hIdles.GetObject();
    if (idles == nullptr)
        return;
    const Symbol key(mood.c_str());
    PropertySet entry;
    if (const PropertySet* stored = idles->GetKeyValue<PropertySet>(key))
        entry = *stored;
    entry.SetKeyValue(PropertyKeys::StyleIdleEntryMoodIdle, idle);
    idles->SetKeyValue(key, entry);
}

// The older system: the group of the guide's mood class (its default group for an empty name).
bool StoreGroupIdle(const Handle<StyleGuide>& hGuide, const String& mood, const String& group, const AnimOrChore& idle)
{
    if (HandleObjectInfo* record = hGuide.GetHandleObjectInfo())
        record->EnsureLoaded();
    StyleGuide* guide = hGuide.GetObject();
    ActingPaletteClass* paletteClass = guide != nullptr ? guide->FindPaletteClass(mood) : nullptr;
    if (paletteClass == nullptr)
        return false;
    ActingPaletteGroup* target = group.empty() ? paletteClass->GetDefaultGroup() : paletteClass->FindGroupByName(group);
    if (target == nullptr || idle.GetObject() == nullptr)
        return false;
    target->mIdle = idle;
    return true;
}

int luaStyleGuideSetMoodGroupIdle(lua_State* L)
{
    const String guideName = StyleTextArgument(L, 1);
    const String mood = StyleTextArgument(L, 2);
    const String group = StyleTextArgument(L, 3);
    HandleBase hIdle;
    GetHandleObjectInfoFromLua(hIdle, L, 4);
    AnimOrChore idle;
    if (HandleObjectInfo* record = hIdle.GetHandleObjectInfo())
    {
        if (record->GetType() == GetMetaClassDescription<Animation>())
            idle.SetAnimation(Handle<Animation>(record));
        else if (record->GetType() == GetMetaClassDescription<Chore>())
            idle.SetChore(Handle<Chore>(record));
    }
    const bool newSystem = StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false);
    Handle<StyleGuide> hGuide;
    if (!newSystem)
        GetHandleFromLua(hGuide, L, 1);
    lua_settop(L, 0);
    bool stored = false;
    if (newSystem)
    {
        StoreMoodIdle(guideName, mood, idle);
        EngineLog(LogLevel::Ordinary, nullptr, "StyleGuideSetMoodGroupIdle: %s of %s set in the guide's idles\n",
                  mood.c_str(), guideName.c_str());
    }
    else
    {
        stored = StoreGroupIdle(hGuide, mood, group, idle);
        if (!stored)
            EngineLog(LogLevel::Ordinary, nullptr, "StyleGuideSetMoodGroupIdle: no idle set for %s (%s) of %s\n",
                      mood.c_str(), group.c_str(), guideName.c_str());
    }
    lua_pushboolean(L, stored ? 1 : 0);
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kStyleIdleScriptFunctionEntries[] = {
    {"StyleGuideSetMoodGroupIdle", &luaStyleGuideSetMoodGroupIdle},
    {"StyleIdleSetManualControl", &luaStyleIdleSetManualControl},
    {"StyleIdleSetPersistentBehavior", &luaStyleIdleSetPersistentBehavior},
    {"StyleIdleUsePersistentBehavior", &luaStyleIdleUsePersistentBehavior},
    {"GetAgents", &luaGetAgents},
    {"ModelToAgents", &luaModelToAgents},
    {"AgentToModels", &luaAgentToModels},
    {"AgentToActor", &luaAgentToActor},
    {"ActorToAgent", &luaActorToAgent},
};

const ScriptFunctionCategory kStyleIdleScriptFunctions = {
    2, nullptr, kStyleIdleScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kStyleIdleScriptFunctionEntries) / sizeof(kStyleIdleScriptFunctionEntries[0]))};
} // namespace

bool ContributeStyleIdleScriptFunctions()
{
    return AddScriptFunctionContribution(kStyleIdleScriptFunctions);
}

void RemoveStyleIdleScriptFunctions()
{
    RemoveScriptFunctionContribution(kStyleIdleScriptFunctions);
}
