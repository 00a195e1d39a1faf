#include "dialog/LegacyDialogScriptFunctions.h"

#include "script/ScriptFunctionRegistration.h"

namespace
{
using LegacyDialogCategoryGetter = const ScriptFunctionCategory& (*)();

const LegacyDialogCategoryGetter kLegacyDialogCategories[] = {
    &GetLegacyDialogRunScriptFunctions,
    &GetLegacyDialogInstanceScriptFunctions,
    &GetLegacyDialogChoiceScriptFunctions,
    &GetLegacyDialogResourceScriptFunctions,
};
} // namespace

bool ContributeLegacyDialogScriptFunctions()
{
    for (LegacyDialogCategoryGetter category : kLegacyDialogCategories)
        AddScriptFunctionContribution(category());
    return true;
}

void RemoveLegacyDialogScriptFunctions()
{
    for (LegacyDialogCategoryGetter category : kLegacyDialogCategories)
        RemoveScriptFunctionContribution(category());
}
