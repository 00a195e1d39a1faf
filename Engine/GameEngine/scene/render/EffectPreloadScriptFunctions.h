#pragma once

// The effect preload part of the render settings category of script functions: the two recording
// switches, beginning and ending a recording, and preloading a named pack. Contributed by the scene
// start-up rows.

bool ContributeEffectPreloadScriptFunctions();
void RemoveEffectPreloadScriptFunctions();
