#pragma once

// The effective contribution of a playback controller, asked through a slot that the controllers'
// owner fills when it starts. Until it does, and for no controller, the caller's own contribution
// stands.

class PlaybackController;

using ControllerContributionHook = float (*)(PlaybackController& controller);

void SetControllerContributionHook(ControllerContributionHook hook);
// The controller's effective contribution, or `fallback` without a controller or a filled slot.
float GetControllerContribution(PlaybackController* pController, float fallback);
