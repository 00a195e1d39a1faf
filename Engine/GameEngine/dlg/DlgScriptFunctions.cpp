#include "dlg/DlgScriptFunctions.h"

#include "core/math/SaturatingConvert.h"
#include "dlg/Dlg.h"
#include "dlg/DlgChild.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgScriptArgs.h"
#include "dlg/DlgSystemSettings.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
constexpr int32_t kDlgScriptNoKind = 21;

// Starts a played run at what the arguments name; -1 when nothing starts. *pResolved tells
// whether a node or child was named at all.
int32_t StartDlgFromLua(lua_State* L, DlgManager* manager, bool* pResolved)
{
    const DlgScriptObject target = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    *pResolved = target.mpNode != nullptr || target.mpChild != nullptr;
    if (manager == nullptr || !*pResolved)
        return -1;
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(target.mhDlg, eDlgMode_Execute));
    if (context == nullptr)
        return -1;
    if (target.mpNode != nullptr)
        return manager->StartInstance(context, target.mpNode->mDlgObjID, false);
    if (target.mpChildOwner == nullptr)
        return -1;
    return manager->StartInstanceAtChild(context, target.mpChildOwner->mDlgObjID, target.mpChild->mDlgObjID, false);
}

// The node instance that really runs for the instance.
Ptr<DlgNodeInstance> ActiveDlgNodeInstance(DlgManager* manager, int32_t id)
{
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(id) : nullptr;
    if (instance == nullptr || instance->GetCurrentNodeInstance() == nullptr)
        return nullptr;
    Ptr<DlgNodeInstance> active;
    instance->GetCurrentNodeInstance()->GetActiveInstance(active);
    return active;
}

int luaDlgSetBehaviorAllowEndlessLangAliasChain(lua_State* L)
{
    if (DlgManager* manager = DlgManagerFor(L, "DlgSetBehaviorAllowEndlessLangAliasChain"))
        manager->mBehaviorFlags |= 1;
    return lua_gettop(L);
}

int luaDlgEnable20System(lua_State* L)
{
    lua_settop(L, 0);
    EnableDlgSystem(true);
    return 0;
}

int luaDlgIs20SystemEnabled(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsDlgSystemEnabled() ? 1 : 0);
    return 1;
}

template <Callbacks& (*Ring)()>
int AddDlgRingCallback(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    const String functionName(name != nullptr ? name : "");
    lua_settop(L, 0);
    Ring().AddLuaCallback(functionName);
    return 0;
}

template <void (*Store)(int32_t, const String&)>
int SetDlgNodeCallback(lua_State* L)
{
    const char* function = lua_tostring(L, 1);
    const char* kindName = lua_tostring(L, 2);
    const String functionName(function != nullptr ? function : "");
    const int32_t kind = DlgKindSymbolToNumber(String(kindName != nullptr ? kindName : ""));
    lua_settop(L, 0);
    if (kind != kDlgScriptNoKind)
        Store(kind, functionName);
    return 0;
}

int luaDlgRun(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgRun");
    bool resolved = false;
    const int32_t id = StartDlgFromLua(L, manager, &resolved);
    lua_pushinteger(L, id);
    return 1;
}

int TakeDlgRunAndWait(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgRunAndWait");
    bool resolved = false;
    const int32_t id = StartDlgFromLua(L, manager, &resolved);
    if (!resolved || manager == nullptr)
        return 0;
    WaitOnDlg(L, id);
    return kScriptYield;
}

int luaDlgRunAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeDlgRunAndWait);
}

int TakeDlgWait(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgWait");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    if (manager == nullptr || manager->GetInstance(id) == nullptr)
        return 0;
    WaitOnDlg(L, id);
    return kScriptYield;
}

int luaDlgWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeDlgWait);
}

int luaDlgIsRunning(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgIsRunning");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, manager != nullptr && manager->GetInstance(id) != nullptr ? 1 : 0);
    return 1;
}

int luaDlgStop(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgStop");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    // The second argument counts only when exactly two are given.
    const bool notify = lua_gettop(L) == 2 ? lua_toboolean(L, 2) != 0 : true;
    lua_settop(L, 0);
    if (manager != nullptr)
        manager->StopInstance(id, true, notify);
    return 0;
}

template <void (DlgExecutor::*Control)(int32_t)>
int ControlDlgRun(lua_State* L, const char* function)
{
    DlgManager* manager = DlgManagerFor(L, function);
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    if (manager != nullptr)
        (manager->*Control)(id);
    return 0;
}

void StopDlgAfterNode(DlgExecutor& executor, int32_t id)
{
    executor.StopAfterNodeCompletes(id, true);
}

int luaDlgStopAfterNodeCompletes(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgStopAfterNodeCompletes");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    if (manager != nullptr)
        StopDlgAfterNode(*manager, id);
    return 0;
}

int luaDlgPause(lua_State* L)
{
    return ControlDlgRun<&DlgExecutor::Pause>(L, "DlgPause");
}

int luaDlgResume(lua_State* L)
{
    return ControlDlgRun<&DlgExecutor::Resume>(L, "DlgResume");
}

int luaDlgClearRuntimeState(lua_State* L)
{
    if (DlgManager* manager = DlgManagerFor(L, "DlgClearRuntimeState"))
        manager->ClearRuntimeState();
    return lua_gettop(L);
}

int luaDlgSetTrace(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaDlgGetUserTable(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgGetUserTable");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(id) : nullptr;
    if (instance == nullptr)
        lua_pushnil(L);
    else
        instance->GetUserTable().Push(L);
    return 1;
}

int luaDlgGetCurrentDialog(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgGetCurrentDialog");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    Ptr<DlgNodeInstance> active = ActiveDlgNodeInstance(manager, id);
    if (active == nullptr || LoadDlg(active->GetDlgHandle()) == nullptr)
        lua_pushnil(L);
    else
        PushHandle(L, active->GetDlgHandle());
    return 1;
}

int luaDlgGetCurrentNode(lua_State* L)
{
    DlgManager* manager = DlgManagerFor(L, "DlgGetCurrentNode");
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    Ptr<DlgNodeInstance> active = ActiveDlgNodeInstance(manager, id);
    DlgNode* node = active != nullptr ? active->GetNode() : nullptr;
    if (node == nullptr || node->mDlgObjID.IsNull())
        lua_pushnil(L);
    else
        PushSymbolText(L, node->mDlgObjID);
    return 1;
}

int luaDlgSetScriptNodeBlockingDefault(lua_State* L)
{
    const bool blocking = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    DlgNodeScript::SetBlockingDefault(blocking);
    return 0;
}

// In the order of the interface's list of the dialog category.
const ScriptFunctionEntry kDlgScriptFunctionEntries[] = {
    {"DlgSetScriptNodeBlockingDefault", &luaDlgSetScriptNodeBlockingDefault},
    {"DlgGetCurrentNode", &luaDlgGetCurrentNode},
    {"DlgGetCurrentDialog", &luaDlgGetCurrentDialog},
    {"DlgGetUserTable", &luaDlgGetUserTable},
    {"DlgSetTrace", &luaDlgSetTrace},
    {"DlgClearRuntimeState", &luaDlgClearRuntimeState},
    {"DlgResume", &luaDlgResume},
    {"DlgPause", &luaDlgPause},
    {"DlgStopAfterNodeCompletes", &luaDlgStopAfterNodeCompletes},
    {"DlgStop", &luaDlgStop},
    {"DlgIsRunning", &luaDlgIsRunning},
    {"DlgWait", &luaDlgWait},
    {"DlgRunAndWait", &luaDlgRunAndWait},
    {"DlgRun", &luaDlgRun},
    {"DlgSetCallbackNodeEnd", &SetDlgNodeCallback<&DlgSetCallbackNodeEnd>},
    {"DlgSetCallbackNodeBegin", &SetDlgNodeCallback<&DlgSetCallbackNodeBegin>},
    {"DlgAddCallbackDialogEnd", &AddDlgRingCallback<&GetDlgEndCallbacks>},
    {"DlgAddCallbackDialogBegin", &AddDlgRingCallback<&GetDlgBeginCallbacks>},
    {"DlgAddCallbackChoicesChanged", &AddDlgRingCallback<&GetDlgChoicesChangedCallbacks>},
    {"DlgAddCallbackChoicesAvailable", &AddDlgRingCallback<&GetDlgChoicesAvailableCallbacks>},
    {"DlgIs20SystemEnabled", &luaDlgIs20SystemEnabled},
    {"DlgEnable20System", &luaDlgEnable20System},
    {"DlgSetBehaviorAllowEndlessLangAliasChain", &luaDlgSetBehaviorAllowEndlessLangAliasChain},
};

const ScriptFunctionCategory kDlgScriptFunctions = {
    48, nullptr, kDlgScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kDlgScriptFunctionEntries) / sizeof(kDlgScriptFunctionEntries[0]))};
} // namespace

bool ContributeDlgScriptFunctions()
{
    AddScriptFunctionContribution(kDlgScriptFunctions);
    return true;
}

void RemoveDlgScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgScriptFunctions);
}
