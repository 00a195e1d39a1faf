#include "dialog/LegacyDialogScriptFunctions.h"

#include "script/ScriptFunctionRegistration.h"

bool ContributeLegacyDialogScriptFunctions()
{
    AddScriptFunctionContribution(GetLegacyDialogRunScriptFunctions());
    AddScriptFunctionContribution(GetLegacyDialogResourceScriptFunctions());
    return true;
}

void RemoveLegacyDialogScriptFunctions()
{
    RemoveScriptFunctionContribution(GetLegacyDialogResourceScriptFunctions());
    RemoveScriptFunctionContribution(GetLegacyDialogRunScriptFunctions());
}
