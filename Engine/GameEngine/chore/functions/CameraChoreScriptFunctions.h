#pragma once

// The one camera function that takes a chore: the navigation camera's animation. It joins the
// cameras category from the chore layer, where chores and their clip values are known.
void ContributeCameraChoreScriptFunctions();
void RemoveCameraChoreScriptFunctions();
