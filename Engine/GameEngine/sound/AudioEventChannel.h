#pragma once

// The channel of a Studio event: the event (by the Symbol of its GUID text) is resolved through the
// state's catalogues, an instance of it is created at the start and released when the channel ends.
// Parameters the main thread sets are kept and given again to each new instance. Stopped without
// "immediate" while unpaused, the event ends its own way: its "Stop Trigger" parameter set to 1, else
// its cue, else a stop that lets it fade out. Audio thread only, but for the event callback, which
// FMOD runs on its own threads.

#include "sound/AudioChannel.h"

#include <map>

namespace FMOD
{
class Sound;
namespace Studio
{
class EventDescription;
class EventInstance;
} // namespace Studio
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

struct EventCallbackContext;

class EventChannel : public Channel
{
public:
    EventChannel(State& state, int32_t audioId, const ChannelParameters& parameters, Symbol eventKey,
                 ChannelKind kind = ChannelKind::Event);
    ~EventChannel() override;

    void Stop(bool immediate) override;
    float GetPosition() override;
    float GetLength() override;
    float GetAudibility() override;
    bool IsLooped() override;
    bool IsEventMissing() override { return mbEventMissing; }
    // The loaded banks changed and the channel's event is no longer among them.
    void MarkEventMissing() { mbEventMissing = true; }
    Ptr<Channel> Recreate() override;
    void Suspend() override;
    void Resume() override;
    bool HasFailed() override { return mbFailed; }
    bool Start(float startSeconds) override;
    void ReleaseResources() override;
    bool IgnoresPlayerOrigin() override;
    void Set3DPosition(const Vector3& position) override;
    void ApplyVolume(float level) override;
    void ApplyPaused(bool paused) override;
    void SetEventParameter(Symbol name, float value) override;
    void Seek(float seconds) override;
    bool IsPlaying() override;

    FMOD::Studio::EventInstance* GetInstance() const { return mpInstance; }
    FMOD::Studio::EventDescription* GetDescription() const { return mpDescription; }

    // The sound handed to FMOD when the instance asks for a programmer sound; none for a plain
    // event. Called on FMOD's threads under the callback locks.
    virtual FMOD::Sound* GetProgrammerSound() { return nullptr; }

protected:
    // Finds the event's description; a missing or invalid one fails the channel.
    void Resolve();
    bool HasValidInstance();
    bool CreateInstance();
    void ForgetEvent();

    FMOD::Studio::EventDescription* mpDescription = nullptr;
    FMOD::Studio::EventInstance* mpInstance = nullptr;
    bool mbFailed = false;

private:
    bool mbEventMissing = false;
    EventCallbackContext* mpContext = nullptr;
    std::map<Symbol, float> mEventParameters;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
