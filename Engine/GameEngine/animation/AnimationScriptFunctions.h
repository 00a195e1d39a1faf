#pragma once

// The animations category of script functions: play an animation resource on one agent without a
// chore (the controller comes back to the script), read an animation's name and length, empty it,
// and add a value that a script table computes. The animation layer contributes the category.

// Whether something plays the animation now: every controller that plays it locks its record, so a
// locked animation has values bound to mixers. Edits that would pull values from under them are
// refused while this holds.
class Animation;
bool IsAnimationInLiveUse(const Animation& animation);

bool ContributeAnimationScriptFunctions();
void RemoveAnimationScriptFunctions();
