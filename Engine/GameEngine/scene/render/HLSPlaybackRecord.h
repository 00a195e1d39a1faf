#pragma once

// The playback state of one streamed movie (one per RenderObject_HLSMovie) and the global list of
// them, in creation order. A movie counts as paused while its pause count is above 0: the movie's
// own "HLS - Pause" key, the game window's deactivation and the engine's suspension each add one
// reason, and each takes its own resume. Game thread only.

#include <cstdint>

struct HLSPlaybackRecord
{
    HLSPlaybackRecord* mpPrev = nullptr;
    HLSPlaybackRecord* mpNext = nullptr;
    bool mbPausedByKey = false;
    int32_t mPauseCount = 0;

    bool IsPaused() const { return mPauseCount > 0; }
};

struct HLSPlaybackList
{
    int32_t mCount = 0;
    HLSPlaybackRecord* mpHead = nullptr;
    HLSPlaybackRecord* mpTail = nullptr;
};

const HLSPlaybackList& GetHLSPlaybackList();

// A new record at the tail of the list; null without memory.
HLSPlaybackRecord* NewHLSPlaybackRecord();
// Unlinks the record and frees it; null does nothing.
void DeleteHLSPlaybackRecord(HLSPlaybackRecord* pRecord);

// Adds `delta` (+1 a pause reason begins, -1 it ends) to the pause count of every record: the game
// window on deactivation and activation, the engine on suspension and resumption.
void AddPauseToAllHLSPlayback(int32_t delta);
