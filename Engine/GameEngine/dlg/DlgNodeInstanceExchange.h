#pragma once

// DlgNodeInstanceExchange: an exchange node while its dialog runs. Played, it plays the exchange's
// authored chore once (never looping), or, without one, an empty chore it builds for its lines, and
// finishes when the chore completes or reaches its crossfade point. Evaluations never play.

#include "dlg/DlgNodeInstanceChorePlayer.h"

class DlgNodeExchange;

class DlgNodeInstanceExchange final : public DlgNodeInstanceChorePlayer
{
public:
    using DlgNodeInstanceChorePlayer::DlgNodeInstanceChorePlayer;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
    // Also lets a built chore go: its own handle is cleared.
    void OnStop() override;
    // The authored chore only; empty while a built chore plays.
    void GetChoreHandle(Handle<Chore>& out) override;

    DlgNodeExchange* GetExchangeNode() const;
    // A temporary empty chore for an exchange with lines; empty when there are none.
    void BuildExchangeChore(Handle<Chore>& out);

private:
    // The first played step: a chore plays (state 2) or nothing can (state 3).
    void StartExchange();
};
