#pragma once

// DlgNodeInstanceChore: a chore node while its dialog runs. Played, it starts the node's chore on
// a new controller (faded in when the chore asks for it, looping as the node says), and finishes at
// the chore's crossfade point or when the chore completes. Evaluations never start the chore.

#include "dlg/DlgNodeInstanceChorePlayer.h"

class DlgNodeChore;

class DlgNodeInstanceChore final : public DlgNodeInstanceChorePlayer
{
public:
    using DlgNodeInstanceChorePlayer::DlgNodeInstanceChorePlayer;

    void GetChoreHandle(Handle<Chore>& out) override;

    // The node, when it is still there and a chore node.
    DlgNodeChore* GetChoreNode() const;

protected:
    // The chore starts faded in when it asks for it, looping as the node says.
    void StartPlaying() override;
};
