#pragma once

// Start and stop of the resource locations: the root "<>" exists while the engine runs; at the
// stop every logical and concrete location is deleted, the folder registry emptied and the root
// forgotten, so that a restart finds none left behind.

bool StartResourceLocations();
void StopResourceLocations();
