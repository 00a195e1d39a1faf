#pragma once

// Start and stop of the resource sets and the framer. At the stop the framer goes first, then every
// set (before the locations they map, which the resource locations' stop deletes), and the roots
// that scripts may reach are forgotten.

// Describes the containers of sets and configurations (resources/framer/ResourceSetTypes.cpp).
void RegisterResourceSetTypes();
bool StartResourceSets();
void StopResourceSets();
bool StartResourceFramer();
void StopResourceFramer();
