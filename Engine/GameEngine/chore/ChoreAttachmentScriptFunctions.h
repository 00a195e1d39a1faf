#pragma once

// The attachment part of the chores category: how a chore agent's agent is attached to another
// agent while the chore plays (target, node, offset, rotation, preserve and leave flags) and the
// attachment keys of its own resource.

void ContributeChoreAttachmentScriptFunctions();
void RemoveChoreAttachmentScriptFunctions();
