#pragma once

// The effect system's start and stop on the game thread. The start runs at engine initialisation on
// every start, a restart included: it builds the technique tables, the effect parameter tables and
// uniform layouts, and creates the effect cache when one is installed. The stop runs at render
// shutdown when the engine is not restarting: it destroys the effect cache when one is installed.
void InitEffects();
void ShutdownEffects();

// Mounting game data later loads the shader packs it brings: InitEffects installs the framer's call,
// ShutdownEffects removes it.
void InstallEffectMountHook();
void RemoveEffectMountHook();
