#pragma once

// Start-up: builds the descriptions of the sound records (AudioData, VoiceData) and of the
// packet-position array they use, with its stream operations.
void RegisterSoundRecordTypes();
