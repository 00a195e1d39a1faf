#pragma once

// The render layer's parts of the shell's render start-up and teardown: what is made on the game
// thread before the device and the render thread start, and what goes after the render thread has
// stopped. Each answers false only when something could not be made.

// The game-thread frame heap (the state block layouts are fixed at compile time), then the render
// resource manager and the GFX resource manager (each made only when it does not exist yet).
bool CreateRenderHeapsAndLayouts();
// The effect parameter buffer cache, the render feature table, then the frame heap.
bool DestroyRenderHeapsAndFeatures();

// Before the render thread starts: every frame gets a resource work list that the render thread
// applies, textures queue their requests on it (and take the device through the render thread), and
// target sets reach their textures' device textures. Nothing happens twice when called again.
void ConnectFrameUpdates();
// After the render thread has stopped: the global texture requests are dropped and every connection
// made by ConnectFrameUpdates is emptied.
void DisconnectFrameUpdates();
