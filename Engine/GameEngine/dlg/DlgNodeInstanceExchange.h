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

    // Also lets a built chore go: its own handle is cleared.
    void OnStop() override;
    // The authored chore only; empty while a built chore plays.
    void GetChoreHandle(Handle<Chore>& out) override;

    DlgNodeExchange* GetExchangeNode() const;
    // A temporary empty chore for an exchange with lines; empty when there are none.
    void BuildExchangeChore(Handle<Chore>& out);

protected:
    // The authored chore plays once; without one, an empty chore built for the lines.
    void StartPlaying() override;
};
