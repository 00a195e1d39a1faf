#pragma once

// A palette class status: what one style idle slot of one agent plays in the older style idle
// system (a group of a palette class, or one animation or chore), the looping controller that plays
// it, and the status of the same slot it cross-fades from. It steps itself once per frame as a
// Periodic until it has faded out; the slot maps own it (chore/PaletteClassStatusMaps.cpp) and the
// monitor deletes it once finished.
//
// Main thread only.

#include <cstdint>

#include "animation/AnimOrChore.h"
#include "chore/ActingPaletteClass.h"
#include "core/object/Callbacks.h"
#include "core/object/Periodic.h"
#include "core/object/WeakPtr.h"
#include "resources/Handle.h"

class Agent;
class PlaybackController;
class StyleGuide;

class ActingPaletteClass::PaletteClassStatus : public Periodic
{
public:
    enum State : int32_t
    {
        eState_Pending = 1,
        eState_FadingIn = 2,
        eState_Playing = 3,
        eState_FadingOut = 4,
        eState_Finished = 5,
    };
    enum Mode : int32_t
    {
        eMode_Class = 1,
        eMode_Resource = 2,
    };
    static constexpr int32_t kDefaultPriority = -600;
    // How fast a status that another one replaced goes.
    static constexpr float kPreviousStatusFadeTime = 0.01f;
    // No fade is ever shorter.
    static constexpr float kMinFadeTime = 0.00001f;

    // Registered as live under a serial of its own, so that walks over statuses can tell one that a
    // callback deleted meanwhile (even when another status took its address).
    PaletteClassStatus();
    PaletteClassStatus(const PaletteClassStatus&) = delete;
    PaletteClassStatus& operator=(const PaletteClassStatus&) = delete;
    // Calls the done callbacks with this status and detaches it.
    ~PaletteClassStatus() override;

    // The status step: applies a pending group change, ends the fade-in once the contribution is
    // full, finishes a fade-out once it is empty.
    void Update() override;
    // Fades out over the time (-1 or NaN: the group's transition time); 0 or less ends at once.
    void Stop(float fadeTime);
    void ApplyGroupChange();
    // Stops the previous status (0.01 s) and sets state 3.
    void MarkPlaying();
    void Finish();
    void Detach();

    // The group of mPaletteGroupID in the class, or null.
    ActingPaletteGroup* GetGroup() const;
    // 0.05 s between two classes of which exactly one starts with "b", for the configured game and
    // agent (chore/PaletteClassStatus.cpp, SetPaletteSpecialTransition).
    bool GetSpecialTransitionTime(float& time) const;

    // A new looping controller fading in over `fadeTime`: the animation applied to the agent, else
    // the chore started for it; null when neither can be had.
    static Ptr<PlaybackController> PlayResource(const AnimOrChore& resource, int32_t priority, Agent* pAgent,
                                                const Handle<StyleGuide>& hGuide, float fadeTime, bool easeInOut);

    static bool IsLive(const PaletteClassStatus* pStatus, uint64_t serial);
    uint64_t GetSerial() const { return mSerial; }

    void OnPreviousStatusDone(Ptr<PaletteClassStatus> status);
    void OnControllerStopped(PlaybackController* controller);

    WeakPtr<Agent> mpAgent;
    ActingPaletteClass* mpPaletteClass = nullptr;
    int32_t mPaletteGroupID = -1;
    Ptr<PlaybackController> mpController;
    PaletteClassStatus* mpPrevStatus = nullptr;
    int32_t mDialogID = -1;
    int32_t mState = 0;
    int32_t mPriority = kDefaultPriority;
    Handle<StyleGuide> mhStyleGuide;
    AnimOrChore mResource;
    int32_t mMode = eMode_Class;
    Callbacks mDoneCallbacks;

private:
    uint64_t mSerial = 0;

    void CallDoneCallbacks();
    void WatchPreviousStatus();
    void ForgetController();
};

// Statuses are owned by their slot map; Ptr counts nothing.
inline void PtrModifyRefCount(ActingPaletteClass::PaletteClassStatus*, int) {}

// The game and agent for which the special 0.05 s transition applies: the game name (as the shell
// answers it) must start with `gamePrefix` and the agent be named `agentName`, ignoring case. Both
// empty (the default) switch the rule off.
struct PaletteSpecialTransition
{
    String mGamePrefix;
    String mAgentName;
    const char* (*mpGetGameName)() = nullptr;
};
PaletteSpecialTransition& GetPaletteSpecialTransition();

// The scene layer's open slot deletes every status before an open and when every scene goes; the
// removal empties the slot.
bool InstallPaletteStatusHooks();
void RemovePaletteStatusHooks();
// Every status deleted and the slot emptied (the start-up row's stop).
void StopPaletteStatuses();

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPaletteClass::PaletteClassStatus>)
{
    return "ActingPaletteClass::PaletteClassStatus";
}
