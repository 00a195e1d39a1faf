#pragma once

// DialogItemInstance: one run of a legacy dialog item: a solo item a script started or an item a
// branch plays. Execute decides whether the item may play, runs the enter scripts and plays the
// current exchange (its chore on a controller of its own, or a timed text when it has none); once
// the exchange ended (or the owner stopped the item) the next Update runs the exit scripts and rule
// actions, picks the branch to follow and moves the item's current exchange on by its playback
// mode. The owner then reads the exit link and trigger and deletes the instance.
//
// What an item remembers between runs (visible, current exchange, played and used exchanges) lives
// in its runtime state (see DialogBaseInstance), so branches also make short-lived instances only
// to ask for a choice's visibility, text or texture. Asking can move the current exchange on when
// the current one is unavailable.
//
// Main thread only.

#include <cstdint>

#include "containers/DArray.h"
#include "dialog/DialogBaseInstance.h"
#include "dialog/DialogItem.h"
#include "playback/PlaybackController.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"

class DialogExchange;

class DialogItemInstance : public DialogBaseInstance<DialogItem>
{
public:
    // The priority of a solo item's instance; an item a branch plays takes the branch's plus the
    // step.
    static constexpr int32_t kSoloItemPriority = -998;
    static constexpr int32_t kBranchItemPriorityStep = 10;
    // The priority of an exchange's chore.
    static constexpr int32_t kExchangeChorePriority = 9900;

    // Makes the item's state on first use: visible, and in the shuffle modes a random current
    // exchange already marked played.
    DialogItemInstance(const Ptr<DialogItem>& item, const String& name, int32_t dialogInstanceID, int32_t priority);
    // Detaches from a held controller and kills its chore while it still plays.
    ~DialogItemInstance() override;
    DialogItemInstance(const DialogItemInstance&) = delete;
    DialogItemInstance& operator=(const DialogItemInstance&) = delete;

    MetaClassDescription* GetTypeDescription() const override;

    // Starts the item; called once, right after construction.
    void Execute();
    // Once a frame: passes on a request to advance the playing line; exits once done.
    void Update();
    // True also detaches from the exchange's chore (it keeps playing) and, when an exchange
    // started, fires the exchange-end callbacks.
    void SetDone(bool done);
    // The end delegate of the exchange chore's controller.
    void OnChoreEnd(PlaybackController* controller);
    void RequestAdvanceLine() { mbAdvanceLineRequested = true; }

    Ptr<PlaybackController> GetController() const { return mpController; }
    Ptr<DialogItem> GetElement() const { return mpElement; }
    DialogItem* GetItem() const { return mpElement.Get(); }
    // Whether the item exited; when it did, the branch to follow (empty for none) is copied out.
    bool GetExitBranchLink(String& link) const;
    // The exit trigger of the exchange that was current at the exit.
    int32_t GetExitTrigger() const { return mExitTrigger; }
    bool IsDone() const { return mbDone; }
    bool IsExited() const { return mbExited; }
    bool IsExecuted() const { return mbExecuted; }
    bool IsExchangeStarted() const { return mbExchangeStarted; }
    bool IsAdvanceLineRequested() const { return mbAdvanceLineRequested; }

    // Visible flag, a playable exchange (when the item has any), the dependent branch and the
    // item's rule.
    bool IsVisible();
    // Whether the current exchange, or one the playback mode advances to, is available.
    bool HasPlayableExchange();
    int32_t CountAvailableExchanges();
    // Whether the exchange at the index exists and passes its visibility test.
    bool IsExchangeAvailable(int32_t index);
    // -1 without exchanges.
    int32_t GetCurrentExchangeIndex();
    void SetCurrentExchangeIndex(int32_t index);
    void SetVisible(bool visible);
    // Moves the current exchange on by the playback mode; false when none is available.
    bool AdvanceExchange();
    // A new shuffle round: every played mark cleared, a random current exchange (not `exclude`
    // while others are available) marked played. Shuffle modes only.
    void ReshuffleExchanges(int32_t exclude);
    bool IsExchangePlayed(int32_t index);
    void SetExchangePlayed(int32_t index, bool played);
    // The indices first..last (ascending) not marked played.
    void CollectUnplayedExchanges(int32_t first, int32_t last, DArray<int>& unplayed);
    // Back to the first exchange, a new shuffle round, visible.
    void Reset();

    // What a choice shows: the current exchange's display text, else the item's.
    String GetDisplayText();
    // The current exchange's first line's text, or empty.
    String GetFirstLineText();
    // The item's texture, or the current exchange's when it has one.
    void GetTexture(Handle<QXTexture>& texture);

    bool mbDone = false;
    bool mbExited = false;
    bool mbAdvanceLineRequested = false;
    bool mbExecuted = false;
    bool mbExchangeStarted = false;
    String mExitBranchLink;
    Ptr<PlaybackController> mpController;
    int32_t mExitTrigger = 0;

private:
    void Exit();
    // The current exchange's index when it, or one the playback mode advances to, is available;
    // -1 when none is. The exchange found comes out with it (null with -1), so that a query looks
    // it up once; the first form takes the current index the caller has just read.
    int32_t PlayableExchangeIndex(int32_t current, DialogExchange*& exchange);
    int32_t PlayableExchangeIndex(DialogExchange*& exchange);
    DialogExchange* GetExchange(int32_t index) const;
    int32_t CountExchanges() const;
    void DetachController();
    void MakeCurrentAndPlayed(int32_t index);
    // The advance of the sequential modes and of the shuffle modes.
    bool AdvanceSequentially(int32_t mode);
    bool AdvanceShuffled(int32_t mode);
    // The way out of a shuffle that found nothing in its bound: the first available exchange.
    bool TakeFirstAvailableExchange();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogItemInstance>)
{
    return "DialogItemInstance";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogItemInstance>();
