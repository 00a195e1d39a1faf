// The rollover category: the script functions a cursor calls on rolling onto and off an agent, the
// reset of the rollover state, an agent's rollover text, and the switch of an agent's text colours
// and mesh between their rollover values and the values its scene gave it. A missing agent or key,
// or a key of another type, changes nothing and reads as nil; only a cursor index that names no
// cursor is reported.

#include "app/input/InputScriptFunctions.h"

#include "app/input/Cursors.h"
#include "app/input/InputMapper.h"
#include "core/math/Color.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{

int luaRolloverResetStatus(lua_State* L)
{
    lua_settop(L, 0);
    // The agent under the cursor counts as newly entered in the next pass; no cursor rolls off, so
    // neither a callback nor a texture change happens here.
    InputMapper::ForgetRolloverAgent();
    ResetRolloverStatus();
    return 0;
}

// One member of the callback pair: its name, for the report, and the cursor's setter.
struct RolloverCallbackFunction
{
    const char* mpName;
    void (Cursor::*mSet)(const String&);
};

constexpr RolloverCallbackFunction kRolloverSetRolledOn{"RolloverSetRolledOnCallback", &Cursor::SetRolledOnCallback};
constexpr RolloverCallbackFunction kRolloverSetRolledOff{"RolloverSetRolledOffCallback", &Cursor::SetRolledOffCallback};

// An empty name clears the callback, so the cursor shows textures again.
template <const RolloverCallbackFunction& F>
int luaRolloverSetCallback(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const int32_t index = lua_gettop(L) >= 2 ? LuaReadInt(L, 2) : 0;
    lua_settop(L, 0);
    Cursor* cursor = GetCursor(index);
    if (cursor == nullptr)
    {
        LogScriptError(L, "%s: no cursor %d", F.mpName, index);
        return 0;
    }
    (cursor->*F.mSet)(name);
    return 0;
}

int luaRolloverGetText(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    const String* text = props != nullptr ? props->GetKeyValue<String>(Symbol("Rollover Text")) : nullptr;
    if (text != nullptr)
        lua_pushlstring(L, text->c_str(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

// One member of the switch: the key holding the rollover value and the key in use.
struct RolloverSwitch
{
    const char* mpRolloverKey;
    const char* mpValueKey;
};

constexpr RolloverSwitch kRolloverTextColorSwitch{"Rollover Text Color", "Text Color"};
constexpr RolloverSwitch kRolloverTextBackgroundColorSwitch{"Rollover Text Background Color", "Text Background Color"};
constexpr RolloverSwitch kRolloverMeshSwitch{"Rollover Mesh", "D3D Mesh"};

// Enabled: the agent's rollover value; disabled: the value its scene properties give the key in
// use. Either is written as the key in use, whose callbacks hand it to the agent's modules; a value
// that is missing or of another type writes nothing.
template <class T, const RolloverSwitch& S>
int luaRolloverEnable(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool enable = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return 0;
    PropertySet* source = enable ? props : agent->GetSceneProps();
    const T* value =
        source != nullptr ? source->GetKeyValue<T>(Symbol(enable ? S.mpRolloverKey : S.mpValueKey)) : nullptr;
    if (value == nullptr)
        return 0;
    // Copied first: writing the key may replace the very value read when both are the same record.
    const T copy = *value;
    PropertySet* owner = props;
    if (PropertySet::KeyInfo* info = props->FindKeyInfo(Symbol(S.mpValueKey), PropertySet::eFind_Create, &owner))
        info->SetValue(owner, &copy, GetMetaClassDescription<T>());
    return 0;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kRolloverScriptFunctionEntries[] = {
    {"RolloverEnableRolloverMesh", &luaRolloverEnable<Handle<D3DMesh>, kRolloverMeshSwitch>},
    {"RolloverEnableTextBackgroundColor", &luaRolloverEnable<Color, kRolloverTextBackgroundColorSwitch>},
    {"RolloverEnableTextColor", &luaRolloverEnable<Color, kRolloverTextColorSwitch>},
    {"RolloverGetText", &luaRolloverGetText},
    {"RolloverSetRolledOffCallback", &luaRolloverSetCallback<kRolloverSetRolledOff>},
    {"RolloverSetRolledOnCallback", &luaRolloverSetCallback<kRolloverSetRolledOn>},
    {"RolloverResetStatus", &luaRolloverResetStatus},
};

} // namespace

const ScriptFunctionCategory kRolloverScriptFunctions = {
    22, nullptr, kRolloverScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kRolloverScriptFunctionEntries) / sizeof(kRolloverScriptFunctionEntries[0]))};
