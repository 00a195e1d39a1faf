#pragma once

// Shared by the tests of the line players: the controller chore playback made for a chore's one
// line resource, and the subtitle the line left on a controller.

#include "language/Subtitle.h"
#include "playback/PlaybackController.h"

namespace lineplayertest
{
// The (last) child of the chore's controller: the controller of its line resource.
inline PlaybackController* LineController(PlaybackController* choreController)
{
    PlaybackController* found = nullptr;
    PlaybackController::ForEachChildOf(choreController, [&found](PlaybackController* c) { found = c; });
    return found;
}

inline Subtitle* SubtitleOf(PlaybackController* controller)
{
    return static_cast<Subtitle*>(controller->GetObjDataOfType(GetMetaClassDescription<Subtitle>()));
}
} // namespace lineplayertest
