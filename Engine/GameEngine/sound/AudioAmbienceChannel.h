#pragma once

// The channel of an ambience: it plays nothing itself but rolls, per event context of its
// definition, whether that context's Studio event plays, at random intervals. A playing roll starts
// the event (an ordinary event channel under no main-thread id) or, when it still plays, fades it to
// a new random volume; either way the event's game-controlled parameters take random values. A
// silent roll lets the event end. Stopping, volume and pause pass to the events. Audio thread only.

#include "core/math/TRange.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "sound/AudioChannel.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

class EventChannel;

// One context of an ambience as the audio thread reads it: the event by the Symbol of its GUID
// text, the chance in percent that a roll plays it, and the ranges the rolls draw from (seconds to
// the next roll after a silent or a playing roll, volume in dB, seconds of a volume fade).
struct AmbienceEventContext
{
    Symbol eventKey;
    float playChance = 0.0f;
    TRange<float> silentTime;
    TRange<float> playTime;
    TRange<float> volumeDb;
    TRange<float> volumeFadeTime;
};

// The copy of an ambience definition that "PlayAmbience" hands over, shared by counted references.
struct AmbienceDefinitionCopy
{
    std::vector<AmbienceEventContext> events;
    std::atomic<int32_t> mRefCount{0};
};
void PtrModifyRefCount(AmbienceDefinitionCopy* copy, int delta);

// Where the rolls come from: 32-bit values, uniform. The state's generator unless a test gives its own.
using AmbienceRandomSource = uint32_t (*)(void* context);

class AmbienceChannel : public Channel
{
public:
    AmbienceChannel(State& state, int32_t audioId, const ChannelParameters& parameters,
                    const Ptr<AmbienceDefinitionCopy>& definition, Symbol key);
    ~AmbienceChannel() override;

    void Stop(bool immediate) override;
    float GetAudibility() override { return mParameters.volume; }
    bool IsLooped() override { return true; }
    bool UsesStartPosition() override { return false; }
    Ptr<Channel> Recreate() override;
    bool HasFailed() override { return false; }
    bool Start(float startSeconds) override;
    void ReleaseResources() override;
    void Update(float seconds) override;
    void ApplyVolume(float level) override;
    void ApplyPaused(bool paused) override;
    bool IsPlaying() override;

    void SetRandomSource(AmbienceRandomSource source, void* context);

    struct Entry
    {
        const AmbienceEventContext* context = nullptr;
        int32_t channelId = -1; // audio-thread id of the event channel, -1 for none
        float timer = 0.0f;
        float volumeDb = 0.0f;
        int32_t fadeId = -1;
    };
    const std::vector<Entry>& GetEntries() const { return mEntries; }

private:
    uint32_t NextRandom();
    float RandomIn(const TRange<float>& range);
    // The entry's live channel (in the map or added during this walk), or null.
    Channel* FindEntryChannel(const Entry& entry) const;
    // The entry's event channel while it has not begun stopping; another kind is told to stop.
    EventChannel* RunningEventChannel(const Entry& entry);
    void Roll(Entry& entry);
    EventChannel* StartEvent(Entry& entry);
    void RollParameters(EventChannel& channel);

    Ptr<AmbienceDefinitionCopy> mDefinition;
    std::vector<Entry> mEntries;
    AmbienceRandomSource mRandomSource = nullptr;
    void* mRandomContext = nullptr;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
