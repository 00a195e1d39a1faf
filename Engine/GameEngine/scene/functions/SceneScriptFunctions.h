#pragma once

// The scene layer's script functions (opening, adding, removing scenes and the switches of adding
// and preloading): the layer contributes them to the script host when it starts, so every boot or
// restart of scripting from then on registers them, and takes them back when it stops.

bool ContributeSceneScriptFunctions();
void RemoveSceneScriptFunctions();

// The runtime-property-set functions of the save and load category, contributed and taken back with
// the scene functions.
void ContributeSaveLoadScriptFunctions();
void RemoveSaveLoadScriptFunctions();
