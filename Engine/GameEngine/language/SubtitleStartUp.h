#pragma once

// Start-up of the subtitles: the descriptions of the subtitle and its line handles; the scene's and
// the script host's subtitle slots (forget pending sequences after an open, detach every subtitle
// at script shutdown).
void RegisterSubtitleTypes();
bool InstallSubtitleHooks();
void RemoveSubtitleHooks();
