#pragma once

// The channel of a dialog line: an event channel whose event plays a programmer sound, the line's
// wave. The wave is found through the dialog wave map (the owner's loaded dialog banks): an entry
// names the bank's embedded sound, opened directly; without one, the request's sound key is opened
// through the sound cache. The sound is tagged so that its position can be found inside the event.
// Audio thread only.

#include "core/text/String.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioSoundCache.h"

namespace SoundSystemInternal
{
namespace AudioThread
{

// The dialog fields of "PlaySoundEventData".
struct DialogLineRequest
{
    SoundKey sound;
    // Set when the request comes from elsewhere than a message: the key then counts as given
    // without a location.
    bool keyGivenWithoutLocation = false;
    Symbol waveMapOwner;
    Symbol wave;
    float lengthSeconds = 0.0f;
};

class EventDialogChannel : public EventChannel
{
public:
    EventDialogChannel(State& state, int32_t audioId, const ChannelParameters& parameters, Symbol eventKey,
                       const DialogLineRequest& request);
    ~EventDialogChannel() override;

    float GetPosition() override;
    float GetLength() override { return mRequest.lengthSeconds; }
    Ptr<Channel> Recreate() override;
    void Suspend() override;
    void Resume() override;
    void Prepare() override;
    bool IsPrepared() override;
    void PollLoading() override;
    bool IsLoading() override;
    void Seek(float seconds) override;
    FMOD::Sound* GetProgrammerSound() override;

    const String& GetSoundTableKey() const { return mSoundTableKey; }

private:
    bool IsKeyGiven() const;
    void CreateDialogSound();
    void GiveSoundBack();

    DialogLineRequest mRequest;
    String mSoundTableKey;
    FMOD::Sound* mpSound = nullptr;
    bool mbCached = false;
    int32_t mSubsoundIndex = -1;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
