#pragma once

// The HTTP category of script functions: requests whose result reaches a script callback, requests
// that make the calling script thread wait, and JSON conversion between text and script values.
// The network layer's start-up row contributes the category and removes it at its stop.

bool ContributeHttpScriptFunctions();
void RemoveHttpScriptFunctions();
