// The legacy dialog functions that run, wait for, stop and query instances by id, and the manager's
// switches. Ids travel as numbers read by truncation; -1 names no instance.

#include "dialog/LegacyDialogScriptFunctions.h"

#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/TimedText.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
// What a run or a continue names: the resource or id, the element name and the start branch (read
// only when a third argument is passed).
struct LegacyDialogRunRequest
{
    Handle<DialogResource> mhResource;
    int32_t mID = -1;
    String mName;
    String mBranch;
};

LegacyDialogRunRequest ReadLegacyDialogRun(lua_State* L, bool byID)
{
    LegacyDialogRunRequest request;
    const int count = lua_gettop(L);
    if (byID)
        request.mID = LuaReadInt(L, 1);
    else
        GetHandleFromLua(request.mhResource, L, 1);
    request.mName = LuaTextArgument(L, 2);
    if (count > 2)
        request.mBranch = LuaTextArgument(L, 3);
    lua_settop(L, 0);
    return request;
}

int32_t RunLegacyDialogFromLua(lua_State* L)
{
    const LegacyDialogRunRequest request = ReadLegacyDialogRun(L, false);
    return DialogManager::Get().RunDialog(request.mhResource, request.mName, request.mBranch);
}

bool ContinueLegacyDialogFromLua(lua_State* L, int32_t& id)
{
    const LegacyDialogRunRequest request = ReadLegacyDialogRun(L, true);
    id = request.mID;
    return DialogManager::Get().ContinueDialog(request.mID, request.mName, request.mBranch);
}

DialogInstance* LegacyDialogInstanceArgument(lua_State* L, int index)
{
    return DialogManager::Get().GetDialogInstance(LuaReadInt(L, index));
}

int luaDialogRun(lua_State* L)
{
    lua_pushinteger(L, RunLegacyDialogFromLua(L));
    return 1;
}

// Yields even when nothing runs: the thread then waits for nothing and resumes by the host's rules.
int TakeDialogRunAndWait(lua_State* L)
{
    WaitOnLegacyDialog(L, RunLegacyDialogFromLua(L));
    return kScriptYield;
}

int luaDialogRunAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeDialogRunAndWait);
}

int luaDialogContinue(lua_State* L)
{
    int32_t id = -1;
    lua_pushboolean(L, ContinueLegacyDialogFromLua(L, id) ? 1 : 0);
    return 1;
}

int TakeDialogContinueAndWait(lua_State* L)
{
    int32_t id = -1;
    if (!ContinueLegacyDialogFromLua(L, id))
        return 0;
    WaitOnLegacyDialog(L, id);
    return kScriptYield;
}

int luaDialogContinueAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeDialogContinueAndWait);
}

// A stopped instance, still listed until the next update, has ended: nothing to wait for.
int TakeDialogWait(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    const DialogInstance* instance = DialogManager::Get().GetDialogInstance(id);
    if (instance == nullptr || instance->IsStopped())
        return 0;
    WaitOnLegacyDialog(L, id);
    return kScriptYield;
}

int luaDialogWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeDialogWait);
}

int luaDialogStop(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, DialogManager::Get().StopDialog(id) ? 1 : 0);
    return 1;
}

int luaDialogStopAll(lua_State* L)
{
    lua_settop(L, 0);
    DialogManager::Get().StopAll();
    return 0;
}

// With an id, whether that instance exists (pending ones too); without, whether anything runs or
// waits to.
int luaDialogIsRunning(lua_State* L)
{
    const bool byID = lua_gettop(L) >= 1;
    const bool running = byID ? LegacyDialogInstanceArgument(L, 1) != nullptr : DialogManager::Get().IsRunning();
    lua_settop(L, 0);
    lua_pushboolean(L, running ? 1 : 0);
    return 1;
}

int luaDialogGetCurrentID(lua_State* L)
{
    lua_settop(L, 0);
    const int32_t id = DialogManager::Get().GetMainDialogID();
    if (id == -1)
        lua_pushnil(L);
    else
        lua_pushinteger(L, id);
    return 1;
}

int luaDialogGetInstanceActiveDlgName(lua_State* L)
{
    DialogInstance* instance = LegacyDialogInstanceArgument(L, 1);
    lua_settop(L, 0);
    const String name = instance != nullptr ? instance->GetCurrentDialogName() : String();
    lua_pushlstring(L, name.c_str(), name.length());
    return 1;
}

int luaDialogIsSoloItemRunning(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    const DialogManager& manager = DialogManager::Get();
    const DialogInstance* instance = manager.GetDialogInstance(id);
    lua_pushboolean(L, instance != nullptr && (instance->HasSoloItem() || manager.IsSoloItemPending(id)) ? 1 : 0);
    return 1;
}

// A pending solo item answers for the first visible item of its name; a running one for the item
// it plays.
int luaDialogIsSoloItemCutscene(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    const DialogManager& manager = DialogManager::Get();
    const DialogItem* item = nullptr;
    if (manager.IsSoloItemPending(id))
        item = manager.GetSoloItem(id);
    else if (const DialogInstance* instance = manager.GetDialogInstance(id))
        item = instance->GetSoloItemInstance() != nullptr ? instance->GetSoloItemInstance()->GetItem() : nullptr;
    lua_pushboolean(L, item != nullptr && item->mbCutscene ? 1 : 0);
    return 1;
}

// The switches read nothing and hand back whatever they were given.
template <void (*kSwitch)()>
int luaSetLegacyDialogSwitch(lua_State* L)
{
    kSwitch();
    return lua_gettop(L);
}

template <DialogManager::BehaviorFlag kFlag>
void SetLegacyDialogBehavior()
{
    DialogManager::Get().SetBehaviorFlag(kFlag);
}

void ClearLegacyDialogRuntimeState()
{
    DialogManager::ClearRuntimeState();
}

// Pairs of agent names (in the chore, playing it); an odd count reads none, so the remap empties.
int luaDialogSetChoreAgentRemap(lua_State* L)
{
    const int count = lua_gettop(L);
    Map<String, String> remap;
    if (count % 2 == 0)
        for (int i = 1; i < count; i += 2)
            remap[LuaTextArgument(L, i)] = LuaTextArgument(L, i + 1);
    lua_settop(L, 0);
    DialogManager::Get().SetChoreAgentRemap(remap);
    return 0;
}

int luaDialogSetExchangeRepeatedCallback(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    DialogManager::Get().SetExchangeRepeatedCallback(name);
    return 0;
}

// A resource's own check finds nothing to report, so there is nothing to run it on.
int luaDialogSanityCheck(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kLegacyDialogRunEntries[] = {
    {"DialogSetExchangeRepeatedCallback", &luaDialogSetExchangeRepeatedCallback},
    {"DialogSetAllowDispTextForEmptyExchangesBehavior",
     &luaSetLegacyDialogSwitch<
         &SetLegacyDialogBehavior<DialogManager::eDialogBehavior_AllowDispTextForEmptyExchanges>>},
    {"DialogSetBGChoreBehaviorVersion2",
     &luaSetLegacyDialogSwitch<&SetLegacyDialogBehavior<DialogManager::eDialogBehavior_BGChoreVersion2>>},
    {"DialogSetBCEnterItemBehavior",
     &luaSetLegacyDialogSwitch<&SetLegacyDialogBehavior<DialogManager::eDialogBehavior_BCEnterItem>>},
    {"DialogSetBCItemExecuteBehavior",
     &luaSetLegacyDialogSwitch<&SetLegacyDialogBehavior<DialogManager::eDialogBehavior_BCItemExecute>>},
    {"DialogSetChoreAgentRemap", &luaDialogSetChoreAgentRemap},
    {"DialogSanityCheck", &luaDialogSanityCheck},
    {"DialogClearRuntimeState", &luaSetLegacyDialogSwitch<&ClearLegacyDialogRuntimeState>},
    {"DialogIsSoloItemCutscene", &luaDialogIsSoloItemCutscene},
    {"DialogIsSoloItemRunning", &luaDialogIsSoloItemRunning},
    {"DialogGetInstanceActiveDlgName", &luaDialogGetInstanceActiveDlgName},
    {"TimedTextUseCreateChores", &luaSetLegacyDialogSwitch<&TimedText::UseCreateChores>},
    {"DialogGetCurrentID", &luaDialogGetCurrentID},
    {"DialogIsRunning", &luaDialogIsRunning},
    {"DialogStopAll", &luaDialogStopAll},
    {"DialogStop", &luaDialogStop},
    {"DialogWait", &luaDialogWait},
    {"DialogContinueAndWait", &luaDialogContinueAndWait},
    {"DialogContinue", &luaDialogContinue},
    {"DialogRunAndWait", &luaDialogRunAndWait},
    {"DialogRun", &luaDialogRun},
};

const ScriptFunctionCategory kLegacyDialogRunScriptFunctions = {
    13, nullptr, kLegacyDialogRunEntries,
    static_cast<int32_t>(sizeof(kLegacyDialogRunEntries) / sizeof(kLegacyDialogRunEntries[0]))};
} // namespace

const ScriptFunctionCategory& GetLegacyDialogRunScriptFunctions()
{
    return kLegacyDialogRunScriptFunctions;
}
