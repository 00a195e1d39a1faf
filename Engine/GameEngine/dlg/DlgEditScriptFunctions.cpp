// The dialog editing functions: names that describe changing a dialog's graph (adding nodes,
// naming them, setting jump data, chores, conditions, texts). Dialogs stay as their resources
// define them: each function resolves the dialog and object it is given (loading the dialog) and
// returns a fixed result. Each name keeps a C function of its own.

#include "dlg/DlgScriptArguments.h"
#include "dlg/DlgStartUp.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

namespace
{
enum DlgEditResult : int32_t
{
    eDlgEdit_Nil,
    eDlgEdit_False,
};

// Every instantiation is a distinct C function: resolves arguments 1 and 2 when the function takes
// an object, then answers its fixed result.
template <int32_t Slot, bool TakesObject, DlgEditResult Result>
int luaDlgEditWithoutEffect(lua_State* L)
{
    if (TakesObject)
        GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    if (Result == eDlgEdit_Nil)
        lua_pushnil(L);
    else
        lua_pushboolean(L, 0);
    return 1;
}

// In the order of the script function list.
const ScriptFunctionEntry kDlgEditScriptEntries[] = {
    {"DlgTextNodeSetText", &luaDlgEditWithoutEffect<0, true, eDlgEdit_Nil>},
    {"DlgInsertNode", &luaDlgEditWithoutEffect<1, true, eDlgEdit_Nil>},
    {"DlgSetNodeIdle", &luaDlgEditWithoutEffect<2, false, eDlgEdit_False>},
    {"DlgForceSequenceNodeConditional", &luaDlgEditWithoutEffect<3, true, eDlgEdit_False>},
    {"DlgSetConditionNodeConditionalData", &luaDlgEditWithoutEffect<4, true, eDlgEdit_False>},
    {"DlgSetSequenceNodeConditionalData", &luaDlgEditWithoutEffect<5, true, eDlgEdit_False>},
    {"DlgSetSequenceNodeData", &luaDlgEditWithoutEffect<6, true, eDlgEdit_False>},
    {"DlgSetTimeCondition", &luaDlgEditWithoutEffect<7, true, eDlgEdit_False>},
    {"DlgAddExchangeText", &luaDlgEditWithoutEffect<8, true, eDlgEdit_False>},
    {"DlgSetScriptText", &luaDlgEditWithoutEffect<9, true, eDlgEdit_False>},
    {"DlgSetNodeName", &luaDlgEditWithoutEffect<10, true, eDlgEdit_False>},
    {"DlgNodeSetFloatRuleVisibility", &luaDlgEditWithoutEffect<11, true, eDlgEdit_False>},
    {"DlgNodeSetIntRuleVisibility", &luaDlgEditWithoutEffect<12, true, eDlgEdit_False>},
    {"DlgNodeSetScriptRuleVisibility", &luaDlgEditWithoutEffect<13, true, eDlgEdit_False>},
    {"DlgNodeSetBoolRuleVisibility", &luaDlgEditWithoutEffect<14, true, eDlgEdit_False>},
    {"DlgSetBoolRuleCondition", &luaDlgEditWithoutEffect<15, true, eDlgEdit_False>},
    {"DlgSetChore", &luaDlgEditWithoutEffect<16, true, eDlgEdit_False>},
    {"DlgSetJumpData", &luaDlgEditWithoutEffect<17, true, eDlgEdit_False>},
    {"DlgAddNode", &luaDlgEditWithoutEffect<18, false, eDlgEdit_Nil>},
};

const ScriptFunctionCategory kDlgEditScriptFunctions = {
    48, nullptr, kDlgEditScriptEntries,
    static_cast<int32_t>(sizeof(kDlgEditScriptEntries) / sizeof(kDlgEditScriptEntries[0]))};
} // namespace

bool ContributeDlgEditScriptFunctions()
{
    AddScriptFunctionContribution(kDlgEditScriptFunctions);
    return true;
}

void RemoveDlgEditScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgEditScriptFunctions);
}
