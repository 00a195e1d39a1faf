// The input category: queued synthetic events, the active mappers' names, what the platform offers
// (devices, codes, key states) and the names of codes; the functions that take a mapper argument are
// in app/input/InputMapperScriptFunctions.cpp.

#include "app/input/InputScriptFunctions.h"

#include "app/input/Cursors.h"
#include "app/input/Gamepads.h"
#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/input/InputMapperScriptFunctions.h"
#include "app/input/PlatformInputMapper.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "window/WindowSystem.h"

#include "lua.hpp"

namespace
{

constexpr int32_t kFirstQueuableCode = 1;
constexpr int32_t kLastQueuableCode = 1305;
// The controller index of events scripts queue.
constexpr int32_t kScriptEventController = 4;

int PushInputBoolean(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}

// Every name has a function of its own (the interface tells functions apart by address): the
// fixed answers are instantiated per name.
template <bool Answer, int Name>
int luaInputFixedAnswer(lua_State* L)
{
    return PushInputBoolean(L, Answer);
}

template <int Name>
int luaInputDoesNothing(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaInputHasJoystick(lua_State* L)
{
    return PushInputBoolean(L, Gamepads::IsConnected());
}

int luaIsJoystickXbox(lua_State* L)
{
    return PushInputBoolean(L, Gamepads::IsXboxController());
}

int luaInputPCMouseButtonsAreSwapped(lua_State* L)
{
    return PushInputBoolean(L, GetWindowSystem().AreMouseButtonsSwapped());
}

int luaInputPCIsVKeyPressed(lua_State* L)
{
    const int32_t code = MapVirtualKeyToInputCode(static_cast<uint32_t>(LuaReadInt(L, 1)));
    return PushInputBoolean(L, IsInputCodeKeyDown(code));
}

int luaInputMapperQueueEvent(lua_State* L)
{
    const int32_t code = LuaReadInt(L, 1);
    const int32_t type = LuaReadInt(L, 2);
    Agent* agent = lua_isnoneornil(L, 3) ? nullptr : GetAgentFromLua(L, 3);
    lua_settop(L, 0);
    if (code < kFirstQueuableCode || code > kLastQueuableCode)
        return 0;
    const Vector2 position = GetNormalizedCursorPosition(0);
    InputMapper::QueueEvent(code, type, position.x, position.y, agent, kScriptEventController, nullptr);
    return 0;
}

// Whether the platform offers the code: the mapped codes (pad buttons only with a pad that has
// them, touch gestures never), and of the unmapped ones the sticks with a pad and the mouse move.
bool PlatformSupportsInputCode(int32_t code)
{
    const PlatformInputMapper* mapper = PlatformInputMapper::Get();
    if (mapper == nullptr)
        return false;
    if (mapper->HasMappingForInputCode(code))
    {
        if (code >= InputCode::kButton0 && code <= InputCode::kDPadLeft)
            return Gamepads::IsConnected() &&
                   ((code != InputCode::kButton8 && code != InputCode::kButton9) || Gamepads::IsLogitechLayout());
        if (code >= InputCode::kFirstGesture && code <= InputCode::kLastGesture)
            return false;
        return true;
    }
    if (code >= InputCode::kLeftStickMove && code <= InputCode::kTriggerMove)
        return Gamepads::IsConnected();
    return code == InputCode::kMouseMove;
}

int luaInputPlatformSupportsEvent(lua_State* L)
{
    return PushInputBoolean(L, PlatformSupportsInputCode(LuaReadInt(L, 1)));
}

int luaInputMapperDeactivateAll(lua_State* L)
{
    lua_settop(L, 0);
    InputMapper::DeactivateAll();
    return 0;
}

int luaInputMapperGetActiveMapperNames(lua_State* L)
{
    lua_settop(L, 0);
    const std::vector<InputMapper*> mappers = InputMapper::GetActiveMappers();
    lua_createtable(L, static_cast<int>(mappers.size()), 0);
    lua_Integer key = 0;
    for (const InputMapper* mapper : mappers)
    {
        lua_pushlstring(L, mapper->GetName().c_str(), mapper->GetName().length());
        lua_rawseti(L, -2, ++key);
    }
    return 1;
}

int luaInputGetInputCodeName(lua_State* L)
{
    const String name = GetInputCodeName(LuaReadInt(L, 1));
    lua_settop(L, 0);
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

// In the order of the interface's list of the input category.
const ScriptFunctionEntry kInputScriptFunctionEntries[] = {
    {"InputSupportsMouse", &luaInputFixedAnswer<true, 0>},
    {"InputHasMouse", &luaInputFixedAnswer<true, 1>},
    {"InputSupportsTouch", &luaInputFixedAnswer<false, 2>},
    {"InputHasTouch", &luaInputFixedAnswer<false, 3>},
    {"InputSupportsKeyboard", &luaInputFixedAnswer<true, 4>},
    {"InputHasKeyboard", &luaInputFixedAnswer<true, 5>},
    {"InputSupportsJoystick", &luaInputFixedAnswer<true, 6>},
    {"InputHasJoystick", &luaInputHasJoystick},
    {"AppleGameControllerSetDisconnectedCallback", &luaInputDoesNothing<0>},
    {"AppleGameControllerSetConnectedCallback", &luaInputDoesNothing<1>},
    {"AppleControllerIsConnected", &luaInputFixedAnswer<false, 7>},
    {"InputSetVibration", &luaInputDoesNothing<2>},
    {"InputEnableNunchuk", &luaInputDoesNothing<3>},
    {"InputPCMouseButtonsAreSwapped", &luaInputPCMouseButtonsAreSwapped},
    {"InputPCIsVKeyPressed", &luaInputPCIsVKeyPressed},
    {"InputMapperQueueEvent", &luaInputMapperQueueEvent},
    {"InputMapperGetInput", &luaInputMapperGetInput},
    {"InputMapperGetEventType", &luaInputMapperGetEventType},
    {"InputMapperGetControllerOverride", &luaInputMapperGetControllerOverride},
    {"InputMapperGetCallback", &luaInputMapperGetCallback},
    {"InputMapperGetAllEvents", &luaInputMapperGetAllEvents},
    {"InputMapperGetEventMapping", &luaInputMapperGetEventMapping},
    {"InputMapperGetNumEvents", &luaInputMapperGetNumEvents},
    {"InputMapperSetControllerOverride", &luaInputMapperSetControllerOverride},
    {"InputMapperSetCallback", &luaInputMapperSetCallback},
    {"InputPlatformSupportsEvent", &luaInputPlatformSupportsEvent},
    {"InputMapperSetEventType", &luaInputMapperSetEventType},
    {"InputMapperSetEvent", &luaInputMapperSetEvent},
    {"InputMapperSetInput", &luaInputMapperSetInput},
    {"InputMapperDeleteEvent", &luaInputMapperDeleteEvent},
    {"InputMapperAddEvent", &luaInputMapperAddEvent},
    {"InputMapperClear", &luaInputMapperClear},
    {"InputMapperRemoveHandler", &luaInputMapperRemoveHandler},
    {"InputMapperAddHandler", &luaInputMapperAddHandler},
    {"InputMapperDeactivateAll", &luaInputMapperDeactivateAll},
    {"InputMapperDeactivate", &luaInputMapperDeactivate},
    {"InputMapperActivate", &luaInputMapperActivate},
    {"InputMapperGetActiveMapperNames", &luaInputMapperGetActiveMapperNames},
    {"InputMapperIsActive", &luaInputMapperIsActive},
    {"IsJoystickXbox", &luaIsJoystickXbox},
    {"InputGetInputCodeName", &luaInputGetInputCodeName},
};

} // namespace

const ScriptFunctionCategory kInputScriptFunctions = {
    14, nullptr, kInputScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kInputScriptFunctionEntries) / sizeof(kInputScriptFunctionEntries[0]))};

bool AddInputScriptFunctions()
{
    // A life restarted in place contributes again what its previous life left contributed.
    RemoveInputScriptFunctions();
    return AddScriptFunctionContribution(kInputScriptFunctions) &&
           AddScriptFunctionContribution(kCursorScriptFunctions) &&
           AddScriptFunctionContribution(kRolloverScriptFunctions);
}

void RemoveInputScriptFunctions()
{
    RemoveScriptFunctionContribution(kRolloverScriptFunctions);
    RemoveScriptFunctionContribution(kCursorScriptFunctions);
    RemoveScriptFunctionContribution(kInputScriptFunctions);
}
