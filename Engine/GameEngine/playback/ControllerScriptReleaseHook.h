#pragma once

// A script-locked controller that is about to go lets go of its script object first: the script
// layer, which sits above playback, fills this slot when it starts with a function that finds the
// controller's script object, binds it to nothing and releases it. Unset, releasing does nothing
// (no script object can exist without the script layer).

class PlaybackController;

using ControllerScriptReleaseFn = void (*)(PlaybackController* controller);

void SetControllerScriptReleaseHook(ControllerScriptReleaseFn release);
void RunControllerScriptRelease(PlaybackController* controller);
