#pragma once

// Ending every legacy dialog at once, and the slots of the layers below through which scenes and
// script threads reach the legacy dialogs.

// While the dialog graphs are off: the dialog UI's timed texts go, then every instance of the dialog
// manager, without end callbacks. Nothing while the dialog graphs are on (their manager has its own
// teardown). Called when the scenes stop (a scene open, the removal of every scene), when a game is
// loaded or restarted, and at engine shutdown.
void StopLegacyDialogs();

// While the dialog graphs are off: one last update of the dialog UI at engine shutdown (the timed
// texts that have finished go). Nothing while the dialog graphs are on.
void UpdateLegacyDialogUIAtShutdown();

// Fills the scenes' dialog stop slot (unless the dialog graphs' manager holds it), the script
// host's lookup of a waiting thread's legacy instance and the timed texts' report of a finished
// item (to the dialog manager); Remove empties what Install filled.
bool InstallLegacyDialogHooks();
void RemoveLegacyDialogHooks();
