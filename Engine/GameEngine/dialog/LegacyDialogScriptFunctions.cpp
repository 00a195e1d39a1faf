#include "dialog/LegacyDialogScriptFunctions.h"

#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptHostHooks.h"

namespace
{
// A script waiting on an id waits on the instance's end callbacks, pending instances included: a
// discarded pending instance calls them too.
Callbacks* FindLegacyDialogInstanceEndCallbacks(int32_t instanceID)
{
    DialogInstance* instance = DialogManager::Get().GetDialogInstance(instanceID);
    return instance != nullptr ? &instance->GetEndCallbacks() : nullptr;
}
} // namespace

bool ContributeLegacyDialogScriptFunctions()
{
    AddScriptFunctionContribution(GetLegacyDialogRunScriptFunctions());
    AddScriptFunctionContribution(GetLegacyDialogResourceScriptFunctions());
    GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = &FindLegacyDialogInstanceEndCallbacks;
    return true;
}

void RemoveLegacyDialogScriptFunctions()
{
    GetScriptHostHooks().dialogs.findLegacyDialogEndCallbacks = nullptr;
    RemoveScriptFunctionContribution(GetLegacyDialogResourceScriptFunctions());
    RemoveScriptFunctionContribution(GetLegacyDialogRunScriptFunctions());
}
