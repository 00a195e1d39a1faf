#pragma once

// Start-up: the script functions that play a sound event in a scene, named by its GUID or its
// display name (SoundPlayEventByName, SoundPlayEventByGuid and their AndWait forms), and the one
// that lets a scene's music drift on into the next scene (SoundStartMusicDriftForSceneChange).

bool ContributeSoundEventScriptFunctions();
void RemoveSoundEventScriptFunctions();
