#pragma once

// The effects category of script functions: how many effect programs are still being created, for
// scripts that wait on shader creation before they show a scene. Contributed by the scene start-up
// rows, beside the effect preload functions.

bool ContributeEffectScriptFunctions();
void RemoveEffectScriptFunctions();
