#pragma once

// The effect system's start at engine initialisation (on the game thread, on every start including a
// restart): builds the tables that shaders, groups and draws key by. Today these are the parameter
// types and uniform layouts; the technique tables and the effect cache join here when they exist.
void InitEffects();
