// The legacy dialog functions that steer an instance between branches, advance its lines and ask
// what it plays: its current item, that item's exchange and chore, and the controller playing.

#include "dialog/LegacyDialogScriptFunctions.h"

#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogUI.h"
#include "dialog/LegacyDialogScriptResults.h"
#include "dialog/TimedText.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
// The value that makes a dialog exit when an item or exchange ends.
constexpr int32_t kLegacyDialogExitTrigger = 2;

// Nil names the active main instance; anything else (an absent argument too) is read as an id.
DialogInstance* SteeredLegacyDialogInstance(lua_State* L)
{
    DialogManager& manager = DialogManager::Get();
    if (lua_type(L, 1) == LUA_TNIL)
        return manager.GetActiveMainInstance();
    return manager.GetDialogInstance(LuaReadInt(L, 1));
}

int luaDialogSetBranch(lua_State* L)
{
    DialogInstance* instance = SteeredLegacyDialogInstance(L);
    const String dialogName = LuaTextArgument(L, 2);
    const String branchName = LuaTextArgument(L, 3);
    lua_settop(L, 0);
    if (instance != nullptr)
        instance->SetActiveBranch(dialogName, branchName);
    return 0;
}

// The branch playing now ends at its next step (once its playing item finished) and the dialog goes
// on in the named one.
int luaDialogJumpToBranch(lua_State* L)
{
    DialogInstance* instance = SteeredLegacyDialogInstance(L);
    const String branchName = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    DialogDialogInstance* dialog = instance != nullptr ? instance->GetCurrentDialogInstance() : nullptr;
    DialogBranchInstance* branch = dialog != nullptr ? dialog->GetCurrentBranchInstance() : nullptr;
    const bool jumps = branch != nullptr && !branchName.empty();
    if (jumps)
        branch->RequestBranch(branchName);
    lua_pushboolean(L, jumps ? 1 : 0);
    return 1;
}

int luaDialogAdvanceCurrentLine(lua_State* L)
{
    const int32_t id = lua_gettop(L) > 0 ? LuaReadInt(L, 1) : -1;
    lua_settop(L, 0);
    if (id == -1)
        DialogManager::Get().AdvanceAllCurrentLines();
    else
        DialogManager::Get().AdvanceCurrentLine(id);
    return 0;
}

int luaDialogLineIsRunning(lua_State* L)
{
    lua_settop(L, 0);
    const DialogManager& manager = DialogManager::Get();
    const DialogInstance* main = manager.GetActiveMainInstance();
    const bool running = main != nullptr
                             ? main->GetCurrentItemInstance() != nullptr || manager.CountRunningSoloItems() > 0
                             : manager.IsRunning();
    lua_pushboolean(L, running ? 1 : 0);
    return 1;
}

// The item an instance plays (its solo item, else the current item of its current branch).
DialogItemInstance* LegacyDialogItemInstanceOf(const DialogInstance* instance)
{
    return instance != nullptr ? instance->GetCurrentItemInstance() : nullptr;
}

// The exchange the item instance is at; null when the item has none there.
DialogExchange* LegacyDialogCurrentExchange(DialogItemInstance* itemInstance)
{
    DialogItem* item = itemInstance != nullptr ? itemInstance->GetItem() : nullptr;
    return item != nullptr ? item->GetExchange(itemInstance->GetCurrentExchangeIndex()) : nullptr;
}

int luaDialogGetSoloItemChore(lua_State* L)
{
    const DialogInstance* instance = DialogManager::Get().GetDialogInstance(LuaReadInt(L, 1));
    lua_settop(L, 0);
    DialogExchange* exchange =
        LegacyDialogCurrentExchange(instance != nullptr ? instance->GetSoloItemInstance() : nullptr);
    if (exchange != nullptr && exchange->mhChore.GetObject() != nullptr)
        PushHandle(L, exchange->mhChore);
    else
        lua_pushnil(L);
    return 1;
}

Ptr<PlaybackController> LegacyDialogItemController(const DialogInstance* instance)
{
    const DialogItemInstance* item = LegacyDialogItemInstanceOf(instance);
    return item != nullptr ? item->GetController() : nullptr;
}

// Exactly one argument names the id; otherwise, or for -1, the active main dialog's. A line played
// as timed text answers through its timed text.
int luaDialogGetCurPlaybackController(lua_State* L)
{
    int32_t id = lua_gettop(L) == 1 ? LuaReadInt(L, 1) : -1;
    lua_settop(L, 0);
    DialogManager& manager = DialogManager::Get();
    if (id == -1)
        id = manager.GetMainDialogID();
    const DialogInstance* instance = manager.GetDialogInstance(id);
    if (instance == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    Ptr<PlaybackController> controller = LegacyDialogItemController(instance);
    if (controller == nullptr)
        if (const TimedText* timedText = DialogUI::Get().FindTimedText(id))
            controller = timedText->GetController();
    PushLegacyDialogController(L, controller);
    return 1;
}

// An id that names no instance answers for the active main dialog.
int luaDialogGetPlaybackController(lua_State* L)
{
    DialogManager& manager = DialogManager::Get();
    const DialogInstance* instance = manager.GetDialogInstance(LuaReadInt(L, 1));
    lua_settop(L, 0);
    if (instance == nullptr)
        instance = manager.GetDialogInstance(manager.GetMainDialogID());
    PushLegacyDialogController(L, LegacyDialogItemController(instance));
    return 1;
}

int luaDialogItemExitsDialog(lua_State* L)
{
    const DialogInstance* instance = DialogManager::Get().GetDialogInstance(LuaReadInt(L, 1));
    lua_settop(L, 0);
    const DialogItemInstance* itemInstance = LegacyDialogItemInstanceOf(instance);
    const DialogItem* item = itemInstance != nullptr ? itemInstance->GetItem() : nullptr;
    if (item != nullptr)
        lua_pushboolean(L, item->mExitTrigger == kLegacyDialogExitTrigger ? 1 : 0);
    else
        lua_pushnil(L);
    return 1;
}

// The exchange the item is at decides by its own exit trigger.
int luaDialogExchangeExitsDialog(lua_State* L)
{
    const DialogInstance* instance = DialogManager::Get().GetDialogInstance(LuaReadInt(L, 1));
    lua_settop(L, 0);
    const DialogExchange* exchange = LegacyDialogCurrentExchange(LegacyDialogItemInstanceOf(instance));
    if (exchange != nullptr)
        lua_pushboolean(L, exchange->mExitTrigger == kLegacyDialogExitTrigger ? 1 : 0);
    else
        lua_pushnil(L);
    return 1;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kLegacyDialogInstanceEntries[] = {
    {"DialogExchangeExitsDialog", &luaDialogExchangeExitsDialog},
    {"DialogItemExitsDialog", &luaDialogItemExitsDialog},
    {"DialogAdvanceCurrentLine", &luaDialogAdvanceCurrentLine},
    {"DialogGetSoloItemChore", &luaDialogGetSoloItemChore},
    {"DialogGetPlaybackController", &luaDialogGetPlaybackController},
    {"DialogGetCurPlaybackController", &luaDialogGetCurPlaybackController},
    {"DialogLineIsRunning", &luaDialogLineIsRunning},
    {"DialogJumpToBranch", &luaDialogJumpToBranch},
    {"DialogSetBranch", &luaDialogSetBranch},
};

const ScriptFunctionCategory kLegacyDialogInstanceScriptFunctions = {
    13, nullptr, kLegacyDialogInstanceEntries,
    static_cast<int32_t>(sizeof(kLegacyDialogInstanceEntries) / sizeof(kLegacyDialogInstanceEntries[0]))};
} // namespace

const ScriptFunctionCategory& GetLegacyDialogInstanceScriptFunctions()
{
    return kLegacyDialogInstanceScriptFunctions;
}
