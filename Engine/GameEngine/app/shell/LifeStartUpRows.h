#pragma once

// The start-up tables as the engine's lives run them: every layer's table, core's service table
// too, through the engine's start-up runner (the one StartUpTo<Layer>() uses), each row at the
// initialisation and shutdown steps that place it, so a row that a layer adds reaches every life
// with no list of the shell's own.
//
//   - every row's types, the whole top table in its order, then core's service table
//     (initialisation step 10);
//   - the rows whose start or stop has a place of its own among the steps (the handle table at
//     step 13, the object cache at 15, the resource locations at 32 and last at shutdown step
//     42...), named with their step, in the order the step runs them;
//   - every other row with its layer: started, in table order, at the step that starts the layer's
//     rest, and stopped, last first, at the step that stops it. A layer's rest starts after its
//     named rows and stops before them. The layers from the network layer up have no named rows:
//       network    with the script layer's rest (step 26, shutdown step 18);
//       sound      with the sound system (after it starts at step 52, before it stops at shutdown
//                  step 32);
//       scene up   the layers from the scene layer up to the save layer: before scripting boots
//                  (step 14), so that the boot script finds their script functions, modules and
//                  slots; after scripting is gone (shutdown step 25);
//       save       the save layer and any above it: with the save/load manager (step 61, shutdown
//                  step 26).
//
// A row starts once in a life (one already started is left as it is) and stops once; a row that
// does not start is reported and the life goes on, as it does for every other step.

void RegisterLifeTypes();

// Starts the rows placed at this initialisation step: false when one of them did not start.
bool StartLifeRowsAt(int initStep);
// Stops the started rows placed at this shutdown step. With `throughRow`, only up to and including
// that named row: the step's own calls come between (a second call stops the rest).
void StopLifeRowsAt(int shutdownStep, const char* throughRow = nullptr);

// A step whose only work is its rows.
template <int Step>
bool StartLifeRowsOfStep()
{
    StartLifeRowsAt(Step);
    return true;
}
template <int Step>
bool StopLifeRowsOfStep()
{
    StopLifeRowsAt(Step);
    return true;
}
