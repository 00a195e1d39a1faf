#pragma once

// Start-up: the sound system settings script functions (SoundSystemActivateAdvancedFeatures,
// SoundSystemCreateBuses, SoundSystemSetAudioThreadPauseThreshold).

bool ContributeSoundSettingsScriptFunctions();
void RemoveSoundSettingsScriptFunctions();
