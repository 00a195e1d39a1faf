#pragma once

// The dialog UI's part of the legacy dialog category of script functions: the nine callback setters,
// the test function and the notes of a solo item (always nil).
// Contributed by the dialog start-up row and by the shell's scene step, which also let the script
// host's shutdown forget the test function's reference.

bool ContributeDialogUIScriptFunctions();
void RemoveDialogUIScriptFunctions();
