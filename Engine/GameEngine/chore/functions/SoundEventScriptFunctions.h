#pragma once

// Start-up: the script functions that play a sound event in a scene, named by its GUID or its
// display name (SoundPlayEventByName, SoundPlayEventByGuid and their AndWait forms).

bool ContributeSoundEventScriptFunctions();
void RemoveSoundEventScriptFunctions();
