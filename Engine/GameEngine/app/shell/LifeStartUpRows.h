#pragma once

// The start-up table as the engine's lives run it: the top layer's joined table, through the engine's
// start-up runner (the one StartUpTo<Layer>() uses), so a row that a layer adds reaches every life
// with no list of the shell's own.
//
//   - every row's types, the whole table in its order (initialisation step 10);
//   - the rows of the layers from the scene layer up to the save layer: started before scripting
//     boots (initialisation step 14) so that the boot script finds their script functions, modules
//     and slots; stopped after scripting is gone (shutdown step 25);
//   - the rows of the save layer and any above it: started with the save/load manager
//     (initialisation step 61), stopped at its shutdown (shutdown step 26).
//
// The rows of the layers below the scene layer start at the shell's own steps, each call at its
// place in the initialisation (the handle table at 13, the object cache at 15, the resource framer
// at 26...), and stop at the shutdown's.

void RegisterLifeTypes();

bool StartLifeSceneRows();
void StopLifeSceneRows();

bool StartLifeSaveRows();
void StopLifeSaveRows();
