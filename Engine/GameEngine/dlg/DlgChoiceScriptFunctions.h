#pragma once

// The choices part of the dialog category of script functions (listing, selecting, unplayed
// content, display properties) and the query for a run's playing chore controller. Contributed by
// the dialog start-up row.

bool ContributeDlgChoiceScriptFunctions();
void RemoveDlgChoiceScriptFunctions();
