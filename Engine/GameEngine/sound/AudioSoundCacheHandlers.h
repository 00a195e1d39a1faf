#pragma once

// The audio-thread messages that reach the sound cache: preloads, sound data uses, event and dialog
// banks by owner, and sound length queries, which may wait passes for their sound to open.

#include "sound/AudioSoundCache.h"

#include <atomic>
#include <vector>

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

// A length query whose sound is still opening: answered through the asker's reply slot, or by an
// "AsyncSoundDataLengthResult" reply when there is none.
struct SoundLengthQuery
{
    SoundKey key;
    std::atomic<void*>* pReplySlot = nullptr;
};

// The owner the dialog sound banks are loaded under.
inline constexpr const char* kDialogBankOwner = "__INTERNAL__DIALOG__";

// "PreloadEventFolders" carries the addresses of two folder lists that its sender made with new.
// Preloading events by folder is not done: the handler only frees both lists.
using EventFolderList = std::vector<Symbol>;

void RegisterSoundCacheHandlers(State& state);
// Answers every pending length query whose sound has opened (or failed) and gives its use back.
void RetryLengthQueries(State& state);
// The thread ends: every pending query is answered 0, so that no asker waits on a thread that is gone.
void AbandonLengthQueries(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
