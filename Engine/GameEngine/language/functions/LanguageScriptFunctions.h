#pragma once

// The script functions of the language databases (category 25: the older store, lines of the newer
// store by id, the current language) and of the localisations (category 45), contributed to the
// script host while localisation runs.
bool ContributeLanguageScriptFunctions();
void RemoveLanguageScriptFunctions();

// Texts shown to scripts are stripped of annotations unless the preference "Strip director's
// comments" holds false (no preferences: stripped).
bool StripDirectorsCommentsByPreference();
