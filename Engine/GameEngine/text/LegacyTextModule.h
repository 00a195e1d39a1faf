#pragma once

// The "Text" agent module's set-up step (RenderObject_Text::OnSetupAgent with the module's global
// handle) and the subtitles' display of a line through an agent's legacy text object, installed and
// removed together by the text layer's start-up.

class Agent;
class PlaybackController;

bool InstallLegacyTextModule();
void RemoveLegacyTextModule();

// Hands the controller to the agent's legacy text object (null lets go of it); nothing for an agent
// without one.
void ShowSubtitleInLegacyText(Agent* agent, PlaybackController* controller);
