#pragma once

// The chores category of script functions: playing chores on the agents of the open scenes (with a
// per-play or global renaming of the chore's agents), waiting on them, showing one moment of a
// chore, and reading or editing chore resources in memory (agents, length, flags, attachments,
// blocking and property keys). The chore layer contributes the category in two parts: these, and
// the attachment functions (chore/ChoreAttachmentScriptFunctions.h).

bool ContributeChoreScriptFunctions();
void RemoveChoreScriptFunctions();
