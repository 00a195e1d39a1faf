#pragma once

// The scene layer's types in the master registration (LocationInfo in the engine's order of
// getters), for the engine shell to contribute with every layer's rows.
void ContributeSceneMetaTypes();

// Start-up: contributes the scene layer's rows, runs the registration, and builds the descriptions
// of Node and Agent.
void RegisterSceneTypes();
