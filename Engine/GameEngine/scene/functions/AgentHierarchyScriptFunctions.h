#pragma once

// The hierarchy functions of the agents category: attaching an agent to another agent or to a named
// node of it, detaching, and the parent, child, ancestor and attachment queries. Contributed and
// taken back with the scene layer's script functions.

void ContributeAgentHierarchyScriptFunctions();
void RemoveAgentHierarchyScriptFunctions();
