#include "dialog/DialogUIScriptFunctions.h"

#include "core/diag/Diagnostics.h"
#include "dialog/DialogUI.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptHostHooks.h"
#include "script/lua/LuaArguments.h"

namespace
{
// A ring past this many entries gets a console warning at each further addition.
constexpr int32_t kDialogUIRingWarningCount = 64;

// The new-choice, dialog begin and dialog end rings hold the last function set; the six others
// gather every function set, a name set twice running twice.
template <DialogUI::Event kEvent, bool kReplaces>
int luaDialogUISetCallback(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    Callbacks& ring = DialogUI::Get().GetCallbacks(kEvent);
    if (kReplaces)
        ring.Clear();
    ring.AddLuaCallback(name);
    if (ring.Count() > kDialogUIRingWarningCount)
        EngineLog(LogLevel::Report, nullptr, "Dialog UI callbacks: %d functions are set for one event (last %s)\n",
                  ring.Count(), name.c_str());
    return 0;
}

int luaDialogUISetDlgTestCallback(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    DialogUI::Get().SetDlgTestCallback(name);
    return 0;
}

int luaDialogGetSoloItemNotes(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kDialogUIScriptEntries[] = {
    {"DialogUISetDlgTestCallback", &luaDialogUISetDlgTestCallback},
    {"DialogUISetExchangeEndCallback", &luaDialogUISetCallback<DialogUI::eExchangeEnd, false>},
    {"DialogUISetExchangeBeginCallback", &luaDialogUISetCallback<DialogUI::eExchangeBegin, false>},
    {"DialogUISetItemEndCallback", &luaDialogUISetCallback<DialogUI::eItemEnd, false>},
    {"DialogUISetItemBeginCallback", &luaDialogUISetCallback<DialogUI::eItemBegin, false>},
    {"DialogUISetBranchEndCallback", &luaDialogUISetCallback<DialogUI::eBranchEnd, false>},
    {"DialogUISetBranchBeginCallback", &luaDialogUISetCallback<DialogUI::eBranchBegin, false>},
    {"DialogUISetDlgEndCallback", &luaDialogUISetCallback<DialogUI::eDlgEnd, true>},
    {"DialogUISetDlgBeginCallback", &luaDialogUISetCallback<DialogUI::eDlgBegin, true>},
    {"DialogUISetNewChoiceCallback", &luaDialogUISetCallback<DialogUI::eNewChoice, true>},
    {"DialogGetSoloItemNotes", &luaDialogGetSoloItemNotes},
};

// The script state goes away with the test function's reference.
void ClearDialogUITestCallback()
{
    DialogUI::Get().ClearTestCallback();
}

const ScriptFunctionCategory kDialogUIScriptFunctions = {
    13, nullptr, kDialogUIScriptEntries,
    static_cast<int32_t>(sizeof(kDialogUIScriptEntries) / sizeof(kDialogUIScriptEntries[0]))};
} // namespace

bool ContributeDialogUIScriptFunctions()
{
    AddScriptFunctionContribution(kDialogUIScriptFunctions);
    GetScriptHostHooks().dialogs.clearDialogTestCallback = &ClearDialogUITestCallback;
    return true;
}

void RemoveDialogUIScriptFunctions()
{
    GetScriptHostHooks().dialogs.clearDialogTestCallback = nullptr;
    RemoveScriptFunctionContribution(kDialogUIScriptFunctions);
}
