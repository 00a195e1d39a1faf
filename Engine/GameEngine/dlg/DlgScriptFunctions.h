#pragma once

// The run-control part of the dialog category of script functions: the system switch, the script
// callbacks of dialogs and nodes, starting, waiting on, stopping, pausing and resuming runs, and
// reading a run's user table, dialog and node. Contributed by the dialog start-up row.

bool ContributeDlgScriptFunctions();
void RemoveDlgScriptFunctions();
