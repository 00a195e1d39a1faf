#pragma once

// The voting category of script functions: they drive the process's audience-voting client
// (network/voting/VarnNet.h). The network layer's start-up row contributes the category and removes
// it at its stop.

bool ContributeVarnNetScriptFunctions();
void RemoveVarnNetScriptFunctions();
