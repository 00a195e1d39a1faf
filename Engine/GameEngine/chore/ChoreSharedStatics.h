#pragma once

// Objects that the chore and acting code keeps for other subsystems, which alone read them: the
// four callback lists of the subtitles, the agent key of the animation-constraints module (defined
// here, declared beside the module that reads it: skeleton/AnimationConstraintsModule.h) and the
// text lip sync builds its style guide keys from. (The preference naming the project's actor mapper,
// the fifth, sits with the project's agent map: chore/ProjectAgentMap.h.)
//
// All are made during static initialisation, before the engine starts, and never replaced. The
// subtitle lists hold only delegates the script host makes for script functions, so the host empties
// them whenever it closes its Lua state, through its subtitle slot that the start-up row of these
// statics fills. Main thread only.

#include "core/text/String.h"
#include "core/text/Symbol.h"

class Callbacks;

// Run with the subtitle id (an integer): when a subtitle begins to show; when a showing subtitle
// stops showing or leaves its controller while showing; when a subtitle sequence begins; when it
// ends.
Callbacks& GetSubtitleCreateCallbacks();
Callbacks& GetSubtitleDestroyCallbacks();
Callbacks& GetSubtitleBeginSequenceCallbacks();
Callbacks& GetSubtitleEndSequenceCallbacks();

// Empties the four lists: begin-sequence, end-sequence, create, then destroy.
void ClearSubtitleCallbacks();

// The start-up row's start and stop: the script host's slot that empties the lists when it closes
// its state.
bool InstallSubtitleCallbackClearing();
void RemoveSubtitleCallbackClearing();

// Followed by ":" and "Incoming Contribution", "Outgoing Contribution" or "Transition", the three
// agent keys lip sync sets and follows (the keys the style idle transitions write for this guide).
extern const String kLipSyncStyleGuidePrefix;
