#pragma once

// The start-up table as the engine's lives run it: the top layer's joined table, through the engine's
// start-up runner (the one StartUpTo<Layer>() uses), so a row that a layer adds reaches every life
// with no list of the shell's own.
//
//   - every row's types, the whole table in its order (initialisation step 10);
//   - the rows of a band of layers, the band's rows in table order at the initialisation step that
//     places the band, and stopped, last first, at the shutdown step that places it:
//       sound      the sound layer's: with the sound system (after it starts at step 52, before it
//                  stops at shutdown step 32);
//       scene up   the layers from the scene layer up to the save layer: before scripting boots
//                  (step 14), so that the boot script finds their script functions, modules and
//                  slots; after scripting is gone (shutdown step 25);
//       save       the save layer and any above it: with the save/load manager (step 61, shutdown
//                  step 26).
//
// The rows of the layers below the sound layer start at the shell's own steps, each call at its
// place in the initialisation (the handle table at 13, the object cache at 15, the resource framer
// at 26...), and stop at the shutdown's.

enum class LifeLayerBand
{
    Sound,
    SceneUp,
    Save,
};

void RegisterLifeTypes();

// False when a row of the band did not start (the rows after it are not started).
bool StartLifeLayerBand(LifeLayerBand band);
void StopLifeLayerBand(LifeLayerBand band);
