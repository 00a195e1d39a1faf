#pragma once

// The legacy dialog category of script functions beside the dialog UI's part: running, waiting for,
// stopping, steering and querying instances, their choices, the manager's switches, and the queries
// and setters on a dialog resource. Contributed by the dialog start-up row and by the shell's scene step (script
// threads wait on legacy dialog instances through LegacyDialogTeardown.h's hooks).

struct ScriptFunctionCategory;

bool ContributeLegacyDialogScriptFunctions();
void RemoveLegacyDialogScriptFunctions();

// The units' tables, handed over by the contribution.
const ScriptFunctionCategory& GetLegacyDialogRunScriptFunctions();
const ScriptFunctionCategory& GetLegacyDialogResourceScriptFunctions();
const ScriptFunctionCategory& GetLegacyDialogInstanceScriptFunctions();
const ScriptFunctionCategory& GetLegacyDialogChoiceScriptFunctions();
