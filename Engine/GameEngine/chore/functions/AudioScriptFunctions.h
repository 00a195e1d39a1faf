#pragma once

// Start-up: the audio and voice-line script functions (AudioPlay, AudioPlayAndWait, VoicePlay,
// VoicePlayAndWait, GetVoiceLength).

bool ContributeAudioScriptFunctions();
void RemoveAudioScriptFunctions();
