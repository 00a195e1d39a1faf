#pragma once

// The preferences' part of the engine's life: their rows of the step tables (user and temporary
// locations, the user's and the project's property files, the engine commands and the binding of
// the preferences at start-up; usage statistics, the save, the commands and the wait for saves at
// shutdown), and the engine-control slots through which script functions reach the shell. The
// engine main installs them once, before the first life.

// False when one of the rows was not left empty for the preferences (the others are filled anyway).
bool InstallEnginePrefs();
