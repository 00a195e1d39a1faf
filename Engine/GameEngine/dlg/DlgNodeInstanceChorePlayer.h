#pragma once

// DlgNodeInstanceChorePlayer: the node instances that play a chore (the chore node and the
// exchange). It holds the playing controller, passes the dialog's pause and resume to it, stops it
// when the node is stopped, and watches the chore's crossfade point: the time, keyed on the scene
// agent's "Chore Crossfade" track, at which the node ends while the chore fades out over the rest
// of its length so that the next node starts under it. Main thread only.

#include "dlg/DlgNodeInstance.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Chore;

class DlgNodeInstanceChorePlayer : public DlgNodeInstance
{
public:
    DlgNodeInstanceChorePlayer(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode);
    // Lets the controller go without stopping it: a chore fading out past its crossfade point
    // plays to its end on its own.
    ~DlgNodeInstanceChorePlayer() override;

    // The node instance hook of the visitors.
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    // Played: the first step counts the visit and starts the kind's chore (StartPlaying), later
    // steps watch the crossfade point and completion. Evaluations finish at once, never playing.
    int32_t Update() override;
    void Pause() override;
    void Resume() override;
    // Stops and kills a controller that has not completed (its end callbacks fire), then lets it go.
    void OnStop() override;

    // The chore the kind plays; empty when none.
    virtual void GetChoreHandle(Handle<Chore>& out) = 0;

    const Ptr<PlaybackController>& GetController() const { return mpController; }
    float GetCrossfadeTime() const { return mCrossfadeTime; }

protected:
    // The kind's first played step, entered with the visit counted and the state finished: it
    // starts the chore (state running) or leaves nothing to play.
    virtual void StartPlaying() = 0;
    // A new controller from the pool, on the bottom scene when there is one; it replaces (and lets
    // go) an earlier one. Null when the pool is exhausted.
    PlaybackController* TakeNewController();
    // The time of the last key of the last scene agent's crossfade track; unchanged without one.
    void FindCrossfadeTime();
    // Past the crossfade point (once): the node finishes and the chore fades out one priority up.
    void CheckCrossfade();
    // Crossfade, then completion: the shared running step of the kinds.
    void UpdatePlaying();
    // Drops the controller reference (nothing stopped).
    void ReleaseController() { mpController = nullptr; }

private:
    Ptr<PlaybackController> mpController;
    float mCrossfadeTime = -1.0f;
};

// The dialog manager's current instance id is the given run's while the chore's instance is made,
// so lines of the chore record which run speaks; -1 again afterwards.
class DlgCurrentInstanceScope
{
public:
    explicit DlgCurrentInstanceScope(int32_t id);
    ~DlgCurrentInstanceScope();
    DlgCurrentInstanceScope(const DlgCurrentInstanceScope&) = delete;
    DlgCurrentInstanceScope& operator=(const DlgCurrentInstanceScope&) = delete;
};
