// DlgResetSequenceNodeElements and DlgResetConditionNodeElements: a running dialog's current node
// (not its innermost active one), when it is of the named kind, starts its elements or cases
// afresh.

#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeInstanceConditional.h"
#include "dlg/DlgNodeInstanceSequence.h"
#include "dlg/DlgScriptArguments.h"
#include "dlg/DlgStartUp.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"

namespace
{
template <class T>
T* CurrentDlgNodeInstanceOf(lua_State* L, const char* function)
{
    DlgManager* manager = DlgManagerFor(L, function);
    const int32_t id = DlgInstanceIDFromLua(L, 1);
    lua_settop(L, 0);
    Ptr<DlgInstance> instance = manager != nullptr ? manager->GetInstance(id) : nullptr;
    return instance != nullptr ? dynamic_cast<T*>(instance->GetCurrentNodeInstance().Get()) : nullptr;
}

int luaDlgResetSequenceNodeElements(lua_State* L)
{
    if (auto* sequence = CurrentDlgNodeInstanceOf<DlgNodeInstanceSequence>(L, "DlgResetSequenceNodeElements"))
        sequence->ResetElements();
    return 0;
}

int luaDlgResetConditionNodeElements(lua_State* L)
{
    if (auto* conditional = CurrentDlgNodeInstanceOf<DlgNodeInstanceConditional>(L, "DlgResetConditionNodeElements"))
        conditional->ResetCaseElements();
    return 0;
}

const ScriptFunctionEntry kDlgNodeResetScriptEntries[] = {
    {"DlgResetConditionNodeElements", &luaDlgResetConditionNodeElements},
    {"DlgResetSequenceNodeElements", &luaDlgResetSequenceNodeElements},
};

const ScriptFunctionCategory kDlgNodeResetScriptFunctions = {
    48, nullptr, kDlgNodeResetScriptEntries,
    static_cast<int32_t>(sizeof(kDlgNodeResetScriptEntries) / sizeof(kDlgNodeResetScriptEntries[0]))};
} // namespace

bool ContributeDlgNodeResetScriptFunctions()
{
    AddScriptFunctionContribution(kDlgNodeResetScriptFunctions);
    return true;
}

void RemoveDlgNodeResetScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgNodeResetScriptFunctions);
}
