#pragma once

// Start-up: the script functions that play a sound data resource in a scene (SoundPlay,
// SoundPlayNoReturn, SoundPlayAndWait).

bool ContributeSoundPlayScriptFunctions();
void RemoveSoundPlayScriptFunctions();
