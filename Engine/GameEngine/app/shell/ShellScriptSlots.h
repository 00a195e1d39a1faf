#pragma once

// Fills the script functions' shell slots (ScriptShellSlots): the game's and project's names, the
// executable, the command line, the user's region, full screen, the developer key chord, and the
// languages' project id and note categories, which the script layer cannot see; and the render
// settings functions' render step and render thread pause. Joined once per process, before the
// first engine life.

void InstallShellScriptSlots();
