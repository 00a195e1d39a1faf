#include "sound/SoundChannelPlayback.h"

#include "playback/PlaybackController.h"

const char* const ChannelPlayback::kTrackNames[eTrack_Count] = {
    "volume",
    "LangRes Volume",
    "pan",
    "Surround Direction",
    "Surround Extent",
    "LFE Send",
    "pitch",
    "Reverb Wet Level",
    "Low Pass Filter Cutoff",
    "High Pass Filter Cutoff",
};

ChannelPlayback::ChannelPlayback()
{
    for (int32_t track = 0; track < eTrack_Count; ++track)
        mTracks[track].mName = Symbol(kTrackNames[track]);
}

void ChannelPlayback::Detach()
{
    mpController = nullptr;
    mpParentController = nullptr;
    for (ParameterTrack& track : mTracks)
        track.Clear();
    mEventParameterTracks.clear();
}

void PtrModifyRefCount(ChannelPlayback* playback, int delta)
{
    if (playback->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete playback;
}
