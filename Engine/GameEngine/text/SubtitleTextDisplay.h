#pragma once

// How a subtitle's line reaches the text object of the agent the scripts bound to it: the agent's
// legacy text object takes the line's controller, or, when the agent has none, its markup text
// object does and follows the game language's reading direction. The text layer's start-up fills
// the subtitles' display slot with it and empties the slot again.

class Agent;
class PlaybackController;

// Hands the controller (null lets go of it) to the agent's legacy text object, else to its markup
// text object; nothing for a null agent or an agent with neither.
void ShowSubtitleInTextObject(Agent* agent, PlaybackController* controller);

bool InstallSubtitleTextDisplay();
void RemoveSubtitleTextDisplay();
