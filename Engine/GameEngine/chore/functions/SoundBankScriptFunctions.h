#pragma once

// Start-up: the script functions of event banks and event names (SoundGetGuidFromProperty,
// SoundUnloadEventBank, SoundLoadEventBank, SoundDebugDumpMessageQueueStatistics).

bool ContributeSoundBankScriptFunctions();
void RemoveSoundBankScriptFunctions();
