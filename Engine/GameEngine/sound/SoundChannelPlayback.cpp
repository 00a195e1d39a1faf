#include "sound/SoundChannelPlayback.h"

#include "playback/PlaybackController.h"
#include "sound/SoundChoreTracks.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"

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

Ptr<ChannelPlayback> MakeChannelPlayback(const SoundPlayRequest& request)
{
    Ptr<ChannelPlayback> playback(new ChannelPlayback);
    playback->mReference = SoundReference::FromHandle(request.mhSound);
    playback->mhProperties = request.mhProperties;
    // A sound file played without a property set takes its own (or the module's) when it loads.
    if (playback->mhProperties.IsEmpty() && playback->mReference.mKind == SoundReference::eKind_SoundData)
        if (const auto* sound = static_cast<const SoundData*>(playback->mReference.mhSound.GetObject()))
            playback->mhProperties = SoundData::GetSoundProperties(*sound);
    playback->mpAgent = request.mpAgent;
    playback->mpController = request.mpController;
    playback->mpParentController =
        request.mpParentController != nullptr ? request.mpParentController : request.mpController;
    playback->mpChoreResource = request.mpChoreResource;
    playback->mBus = request.mBus;
    playback->mbLanguage = request.mbLanguage;
    playback->mLineId = static_cast<int32_t>(request.mLineId);
    playback->mDialogWave = request.mDialogWave;
    playback->mDialogSpeaker = request.mDialogSpeaker;
    playback->mVolume = request.mVolume;
    playback->mbDirect = request.mbDirect;
    playback->mPosition = request.mPosition;
    playback->mbPositionGiven = request.mbPositionGiven;
    playback->mb3D = request.mb3D;
    playback->mbLengthPending = request.mbLengthPending;
    SetUpChoreTracks(*playback);
    return playback;
}
