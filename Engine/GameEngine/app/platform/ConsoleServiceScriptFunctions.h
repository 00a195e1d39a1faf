#pragma once

// The console-services category: player sessions, storage, online status, rich presence, system
// interfaces, achievement and statistics queries and joystick settings, written for game consoles.
// On this platform most answer fixed values; the rest reach the platform object, the input settings
// or the global preferences. Contributed with the platform object.

bool AddConsoleServiceScriptFunctions();
void RemoveConsoleServiceScriptFunctions();
