#pragma once

// Fills (and clears) the resource framer's slots into the script host, so that mounting game data
// runs the assembler and the set-description scripts in the main state.

bool InstallFramerScriptHost();
void RemoveFramerScriptHost();
// The script host's stop: the framer loses its way in first.
void StopScriptHostAndFramer();
