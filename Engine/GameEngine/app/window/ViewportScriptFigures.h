#pragma once

// The window's, back buffer's and render view's sizes as the script host's viewport functions ask
// for them (script/functions/EngineServiceSlots.h), filled when the engine's platform is installed.

void InstallViewportScriptFigures();
