#pragma once

// The unique-id counter of scenes: a process-wide 32-bit counter that every new scene takes its id
// from with an atomic increment, and that engine initialisation sets back to 1 at every life.

#include <cstdint>

// The next id: the counter after one atomic increment.
int32_t TakeSceneUniqueId();
// The counter back to 1 (the next id handed out is then 2).
void ResetSceneUniqueIds();
