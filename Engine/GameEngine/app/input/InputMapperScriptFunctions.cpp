#include "app/input/InputMapperScriptFunctions.h"

#include "app/input/InputMapper.h"
#include "resources/Handle.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{

// Argument 1's mapper, loaded on demand; null when it cannot be had.
InputMapper* MapperArgument(lua_State* L)
{
    Handle<InputMapper> handle;
    GetHandleFromLua(handle, L, 1);
    return handle.GetObject();
}

int32_t IntegerArgument(lua_State* L, int index)
{
    return LuaReadInt(L, index);
}

// The mapping at argument 2's index, or null for a missing mapper or an index out of range.
InputMapper::EventMapping* MappingArgument(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    return mapper != nullptr ? mapper->GetMapping(IntegerArgument(L, 2)) : nullptr;
}

int PushInteger(lua_State* L, int32_t value)
{
    lua_pushinteger(L, value);
    return 1;
}

// The answer of a getter whose mapper or mapping cannot be had.
int PushNil(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

// The table form of a mapping: "input", "eventType", "callback", "controllerOverride".
void PushMappingTable(lua_State* L, const InputMapper::EventMapping& mapping)
{
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, mapping.mInputCode);
    lua_setfield(L, -2, "input");
    lua_pushinteger(L, mapping.mEvent);
    lua_setfield(L, -2, "eventType");
    lua_pushlstring(L, mapping.mScriptFunction.c_str(), mapping.mScriptFunction.length());
    lua_setfield(L, -2, "callback");
    lua_pushinteger(L, mapping.mControllerIndexOverride);
    lua_setfield(L, -2, "controllerOverride");
}

// Runs a setter on the mapper with argument 2 as index and argument 3 as integer value.
template <void (InputMapper::*Set)(int32_t, int32_t)>
int SetMappingInteger(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    if (mapper != nullptr)
        (mapper->*Set)(IntegerArgument(L, 2), IntegerArgument(L, 3));
    lua_settop(L, 0);
    return 0;
}

// Answers one integer field of the mapping at argument 2, or nil.
template <int32_t InputMapper::EventMapping::*Field>
int GetMappingInteger(lua_State* L)
{
    const InputMapper::EventMapping* mapping = MappingArgument(L);
    lua_settop(L, 0);
    if (mapping == nullptr)
        return PushNil(L);
    return PushInteger(L, mapping->*Field);
}

// The lowest controller override: "use the event's".
constexpr int32_t kNoControllerOverride = -1;

} // namespace

int luaInputMapperIsActive(lua_State* L)
{
    const InputMapper* mapper = MapperArgument(L);
    lua_settop(L, 0);
    lua_pushboolean(L, mapper != nullptr && mapper->IsActive());
    return 1;
}

int luaInputMapperActivate(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    const bool active = lua_gettop(L) < 2 || LuaReadBool(L, 2);
    lua_settop(L, 0);
    InputMapper::SetActive(mapper, active);
    return 0;
}

int luaInputMapperDeactivate(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    lua_settop(L, 0);
    InputMapper::SetActive(mapper, false);
    return 0;
}

int luaInputMapperAddHandler(lua_State* L)
{
    if (lua_isnoneornil(L, 2))
    {
        lua_settop(L, 0);
        return 0;
    }
    lua_pushvalue(L, 2);
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    InputMapper* mapper = reference != LUA_REFNIL && reference != LUA_NOREF ? MapperArgument(L) : nullptr;
    lua_settop(L, 0);
    if (mapper != nullptr)
        InputMapper::AddHandler(mapper, reference);
    else if (reference != LUA_REFNIL && reference != LUA_NOREF)
        ScriptManager::UnrefRegistry(reference);
    return 0;
}

int luaInputMapperRemoveHandler(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    if (mapper != nullptr)
        for (int32_t reference : mapper->GetHandlers())
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
            const bool same = lua_rawequal(L, -1, 2) != 0;
            lua_pop(L, 1);
            if (same)
            {
                InputMapper::RemoveHandler(mapper, reference);
                break;
            }
        }
    lua_settop(L, 0);
    return 0;
}

int luaInputMapperClear(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    lua_settop(L, 0);
    if (mapper != nullptr)
        mapper->Clear();
    return 0;
}

int luaInputMapperAddEvent(lua_State* L)
{
    const int count = lua_gettop(L);
    InputMapper* mapper = MapperArgument(L);
    // The arguments read follow the count; one, or more than five, read nothing.
    const bool reads = count >= 2 && count <= 5;
    const int32_t code = reads ? IntegerArgument(L, 2) : 0;
    const int32_t event = reads && count >= 3 ? IntegerArgument(L, 3) : 0;
    String function;
    if (reads && count >= 4)
        LuaReadText(L, 4, function);
    const int32_t controllerOverride = reads && count >= 5 ? IntegerArgument(L, 5) : kNoControllerOverride;
    lua_settop(L, 0);
    if (mapper == nullptr)
        return PushNil(L);
    const int32_t index = mapper->AddEvent(code, event, function, controllerOverride);
    return index >= 0 ? PushInteger(L, index) : PushNil(L);
}

int luaInputMapperDeleteEvent(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    const int32_t index = IntegerArgument(L, 2);
    lua_settop(L, 0);
    if (mapper != nullptr)
        mapper->DeleteEvent(index);
    return 0;
}

int luaInputMapperSetInput(lua_State* L)
{
    return SetMappingInteger<&InputMapper::SetMappingInput>(L);
}

int luaInputMapperSetEvent(lua_State* L)
{
    return SetMappingInteger<&InputMapper::SetMappingEvent>(L);
}

int luaInputMapperSetEventType(lua_State* L)
{
    return SetMappingInteger<&InputMapper::SetMappingEvent>(L);
}

int luaInputMapperSetCallback(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    String function;
    LuaReadText(L, 3, function);
    const int32_t index = IntegerArgument(L, 2);
    lua_settop(L, 0);
    if (mapper != nullptr)
        mapper->SetMappingCallback(index, function);
    return 0;
}

int luaInputMapperSetControllerOverride(lua_State* L)
{
    InputMapper* mapper = MapperArgument(L);
    const int32_t index = IntegerArgument(L, 2);
    const int32_t value = IntegerArgument(L, 3);
    lua_settop(L, 0);
    if (mapper != nullptr)
        mapper->SetMappingControllerOverride(index, value < kNoControllerOverride ? kNoControllerOverride : value);
    return 0;
}

int luaInputMapperGetNumEvents(lua_State* L)
{
    const InputMapper* mapper = MapperArgument(L);
    lua_settop(L, 0);
    return mapper != nullptr ? PushInteger(L, mapper->GetMappingCount()) : PushNil(L);
}

int luaInputMapperGetEventMapping(lua_State* L)
{
    const InputMapper::EventMapping* mapping = MappingArgument(L);
    lua_settop(L, 0);
    if (mapping == nullptr)
        return PushNil(L);
    PushMappingTable(L, *mapping);
    return 1;
}

int luaInputMapperGetAllEvents(lua_State* L)
{
    const InputMapper* mapper = MapperArgument(L);
    lua_settop(L, 0);
    if (mapper == nullptr)
        return PushNil(L);
    lua_createtable(L, mapper->GetMappingCount(), 0);
    for (int32_t i = 0; i < mapper->GetMappingCount(); ++i)
    {
        PushMappingTable(L, *mapper->GetMapping(i));
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int luaInputMapperGetCallback(lua_State* L)
{
    const InputMapper::EventMapping* mapping = MappingArgument(L);
    lua_settop(L, 0);
    if (mapping == nullptr)
        return PushNil(L);
    lua_pushlstring(L, mapping->mScriptFunction.c_str(), mapping->mScriptFunction.length());
    return 1;
}

int luaInputMapperGetControllerOverride(lua_State* L)
{
    return GetMappingInteger<&InputMapper::EventMapping::mControllerIndexOverride>(L);
}

int luaInputMapperGetEventType(lua_State* L)
{
    return GetMappingInteger<&InputMapper::EventMapping::mEvent>(L);
}

int luaInputMapperGetInput(lua_State* L)
{
    return GetMappingInteger<&InputMapper::EventMapping::mInputCode>(L);
}
