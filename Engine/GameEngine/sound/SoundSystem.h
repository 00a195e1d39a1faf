#pragma once

// The sound system: one global object, created at engine start and destroyed at shutdown. Its
// main-thread half keeps the engine's view of buses and banks; the audio thread alone talks to
// FMOD. Everything outside sound reaches it through these static operations; where the system may be
// absent, callers check IsInitialized.

#include "core/text/Symbol.h"

#include <cstdint>

class HandleBase;
class PlaybackController;
struct SoundPlaybackRecord;
struct SoundPlayParameters;
struct SoundPlayRequest;
struct SoundPlayResult;
struct SoundReference;
struct SoundStreamDescription;
namespace SoundSystemInternal
{
namespace MainThread
{
class ChannelState;
}
} // namespace SoundSystemInternal

class SoundSystem
{
public:
    class Implementation;

    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();
    static SoundSystem* Get();

    // Ignored when the system is absent or disabled; each waits until the audio thread took it.
    static void MuteSystem(SoundSystem* system, bool mute);
    static void PauseSystem(SoundSystem* system, bool paused);
    static void ShutdownTemporarily(SoundSystem* system);
    static void RestartFromTemporaryShutdown(SoundSystem* system);
    // Parks the audio thread while the value is stored as its pause threshold.
    static void SetAudioThreadPauseThreshold(SoundSystem* system, float seconds);
    // Parks the audio thread, reloads both master banks from their current locations and rebuilds
    // the Studio catalogue (after the mounted resources changed).
    static void Synchronize(SoundSystem* system);
    static void NotifyPatchSetChanged(SoundSystem* system);
    static void NotifyPatchSetDisabled(SoundSystem* system);
    // The bank is to be loaded for the owner; the requests reach the audio thread with the frame's
    // bank posting (while the system is disabled they only accumulate).
    static void LoadEventBank(SoundSystem* system, Symbol bank, Symbol owner);
    // The bank is to be unloaded for the owner (with the frame's bank posting).
    static void UnloadEventBank(SoundSystem* system, Symbol bank, Symbol owner);
    // Every bank the owner loaded is to be unloaded (scene deletion).
    static void UnloadOwnerEventBanks(SoundSystem* system, Symbol owner);
    // The frame's bank posting: the requests since the last one, reconciled, reach the audio thread
    // on the immediate queue; banks are settled afterwards. Run early in every frame, also when the
    // rest of the frame's sound work is skipped.
    static void PostEventBankRequests(SoundSystem* system);
    static void MarkEventPreloadFoldersChanged(SoundSystem* system);
    // Preloads, callable from any thread (nothing while disabled). On the main thread an immediate
    // one is handed to the audio thread at once, any other goes with the next frame's flush; from
    // other threads they go one frame flush later. Keep-until time -1: none.
    static void QueueSoundDataForPreload(SoundSystem* system, int32_t batch, Symbol sound, Symbol location,
                                         float requestTime, float keepUntilTime, bool immediate);
    static void QueueSoundEventDataForPreload(SoundSystem* system, int32_t batch, Symbol event, float requestTime,
                                              float keepUntilTime, bool immediate);
    // Main thread: waits until the audio thread has no preload queued. False when it still had some
    // after two seconds (logged); true at once while disabled.
    static bool WaitForPreloads(SoundSystem* system);
    static bool IsEventMode();
    static bool IsReadyForPlayback(SoundSystem* system);
    static int32_t GetOutputSampleRate();
    static int32_t GetOutputRawSpeakerCount();

    // Round trips to the audio thread: an event's length in seconds (0 when unknown or disabled)
    // and the GUID-text key of a Studio path (empty when unknown or disabled).
    static float QuerySoundEventLength(SoundSystem* system, Symbol eventGuid);
    static Symbol GetEventGuidFromDisplayName(SoundSystem* system, Symbol path);
    // Answered on the main thread from the loaded dialog banks' wave tables: a wave's length in
    // seconds (0 when no table holds it or without a system), and that of a voice line's wave
    // ("<id>.wav").
    static float GetWaveLength(SoundSystem* system, Symbol wave);
    static float GetVoiceWaveLength(SoundSystem* system, int32_t lineId);

    // The sound frame: replies, bank posting and the channels' changes to the audio thread; the
    // engine frame calls it while the frame time is positive (nothing without a system).
    static void Update(SoundSystem* system, float deltaTime);
    // The engine frame holds the audio thread's wake-up for the sound frame's hand-over until the
    // frame ends (hold false sets it then), so that the thread runs once beside the render thread's
    // hand-off instead of breaking into the middle of the frame. In lockstep the wake-up is never
    // held: the sound frame waits for the thread's pass. Nothing without a system.
    static void HoldFrameWake(SoundSystem* system, bool hold);
    // Sound data and dialog banks (main thread). A sound's length in seconds measured by the audio
    // thread (a round trip; 0 while disabled); one use of a sound given back to the audio thread's
    // cache (with the next frame's flush; nothing while disabled).
    static float QuerySoundLength(SoundSystem* system, Symbol sound, Symbol location, bool stream);
    static void UnloadSoundData(SoundSystem* system, Symbol sound, Symbol location);
    // A dialog sound bank loaded for an owner: its wave table joins the dialog wave map and the
    // audio thread loads the bank, unless the owner has it already or its wave map is missing.
    // Unloading drops the owner's table and tells the audio thread; nothing when the owner never
    // loaded it. Nothing while disabled.
    static void LoadDialogSoundBank(SoundSystem* system, Symbol owner, Symbol bank);
    static void UnloadDialogSoundBank(SoundSystem* system, Symbol owner, Symbol bank);
    // The frame's bank-map step: after the game data changed, the bank maps asking for global
    // loading are read again; the banks they name are asked for "GLOBALLY LOADED BANKS", and those
    // no map names any more are released (posted with the next bank posting).
    static void UpdateBankMaps(SoundSystem* system);

    // Playing sounds (main thread). A prepared request becomes a playback scheduler entry whose id is
    // the channel id (-1 while disabled or absent), attached to the request's controller. The
    // per-channel operations take that id; unknown ids do nothing (0, false or null).
    static int32_t PlayPrepared(SoundSystem* system, const SoundPlayRequest& request);
    // A record played as one channel for the whole playback (no ranges), otherwise as PlayPrepared.
    static int32_t PlayPreparedRecord(SoundSystem* system, const SoundPlaybackRecord& record);
    // A sound resource (SoundData, SoundEventData or SoundEventSnapshotData) on a controller of its
    // own or the target's, started as asked; {null, -1} for any other handle or while disabled.
    static SoundPlayResult Play(SoundSystem* system, const HandleBase& sound, const SoundPlayParameters& parameters);
    static void AttachChannelID(PlaybackController* controller, int32_t id);
    // The id attached last, -1 when none is.
    static int32_t GetChannelID(const PlaybackController* controller);
    // An entry stops all its channels (event sounds play their ending); a channel id stops that channel.
    static void StopWithCoda(SoundSystem* system, int32_t id);
    static void SetPitch(SoundSystem* system, int32_t id, float pitch);
    // A pending seek to this many seconds.
    static void SetRawTime(SoundSystem* system, int32_t id, float seconds);
    static void SetChannel3dDistances(SoundSystem* system, int32_t id, float minimum, float maximum);
    static void SetChannelEventParameter(SoundSystem* system, int32_t id, Symbol name, float value);
    static bool IsChannelAlive(SoundSystem* system, int32_t id);
    static SoundSystemInternal::MainThread::ChannelState* FindChannelState(SoundSystem* system, int32_t id);
    // The audio thread's timeline position of a single playback's channel; 0 otherwise, and 0 with a
    // console line when the audio thread does not answer within 100 ms.
    static float GetRawTime(SoundSystem* system, int32_t id);

    // A caller's PCM stream (main thread): a channel that starts paused under a looping controller
    // of its own, whose Play lets the stream be heard and whose Stop ends it. The audio thread calls
    // the description's fill function from the mixer and its release function once when it is done.
    // {null, -1} while the system is absent or disabled, or when the audio thread's batch is full;
    // the release function has then been called already.
    static SoundPlayResult PlayStream(SoundSystem* system, const SoundStreamDescription& stream);

    // Scenes' background sound (main thread), served by the next sound frame: the scene's ambience
    // and its music become the reference (kind 0 stops them), replacing a request still waiting; a
    // scene's music may drift on when the scene is covered (nothing when the scene has no music
    // entry). Scenes are named by their name Symbol.
    static void SetSceneAmbience(SoundSystem* system, Symbol sceneName, const SoundReference& reference);
    static void SetSceneMusic(SoundSystem* system, Symbol sceneName, const SoundReference& reference);
    static void StartMusicDriftForSceneChange(SoundSystem* system, Symbol sceneName);

    Implementation* GetImplementation() { return mpImplementation; }

    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

private:
    SoundSystem() = default;
    ~SoundSystem();
    Implementation* mpImplementation = nullptr;
};
